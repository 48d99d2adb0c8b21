if(TARGET tombasil_ui)
  tombasil_benchmark(ccrun DEPS tombasil_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CCRunBench.cpp)
endif()
