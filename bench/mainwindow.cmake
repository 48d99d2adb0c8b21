if(TARGET tombasil_ui)
  tombasil_benchmark(mainwindow DEPS tombasil_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainWindowBench.cpp)
endif()
