if(TARGET orlimbex_ui)
  tombasil_benchmark(toolsettings DEPS orlimbex_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ToolSettingsBench.cpp)
endif()
