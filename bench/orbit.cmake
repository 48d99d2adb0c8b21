tombasil_benchmark(orbit DEPS analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OrbitBench.cpp)
