if(TARGET tombasil_ui)
  tombasil_benchmark(tablegrid DEPS tombasil_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TableGridBench.cpp)
endif()
