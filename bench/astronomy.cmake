if(TARGET astronomy)
  tombasil_benchmark(astronomy DEPS astronomy SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AstronomyBench.cpp)
endif()
