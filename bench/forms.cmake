tombasil_benchmark(forms DEPS platform_forms Qt6::Widgets SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FormsBench.cpp)
