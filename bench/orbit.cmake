tombasil_benchmark(orbit DEPS analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OrbitBench.cpp)
tombasil_benchmark(crosscorrelation DEPS analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CrossCorrelationBench.cpp)
