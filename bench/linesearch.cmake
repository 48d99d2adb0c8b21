if(TARGET tombasil_ui)
  tombasil_benchmark(linesearch DEPS tombasil_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LineSearchBench.cpp)
endif()
