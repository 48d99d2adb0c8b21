tombasil_benchmark(numerics DEPS foundation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NumericsBench.cpp)
