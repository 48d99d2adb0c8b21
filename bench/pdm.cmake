tombasil_benchmark(pdm DEPS analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PDMBench.cpp)
