tombasil_benchmark(spectra DEPS analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SpectraBench.cpp)
target_include_directories(bench_spectra PRIVATE ${PROJECT_SOURCE_DIR}/tests/analysis)
