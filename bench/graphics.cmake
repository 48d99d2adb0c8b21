if(TARGET platform_graphics)
  tombasil_benchmark(graphics DEPS platform_graphics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CanvasBench.cpp)
endif()
