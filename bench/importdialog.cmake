if(TARGET tombasil_ui)
  tombasil_benchmark(importdialog DEPS tombasil_ui Qt6::Widgets SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImportDialogBench.cpp)
endif()
