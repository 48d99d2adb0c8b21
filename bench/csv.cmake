tombasil_benchmark(csv DEPS foundation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CSVFileBench.cpp)
