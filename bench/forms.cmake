tombasil_benchmark(forms DEPS platform_forms SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FormsBench.cpp)
