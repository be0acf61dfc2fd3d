# Fuzz targets, built on their own with clang's libFuzzer (the preset fuzz):
#   cmake --preset fuzz && cmake --build build-fuzz
# The program's sources are compiled again here with the fuzzer's
# instrumentation and the address and undefined-behaviour sanitizers.
set(TAVIR_ROOT ${CMAKE_SOURCE_DIR})
include(${TAVIR_ROOT}/cmake/tavir_build.cmake)

add_compile_options(${TAVIR_SANITIZER_FLAGS})
add_link_options(${TAVIR_SANITIZER_FLAGS})

tavir_library_sources(TAVIR_FUZZED_SOURCES ${TAVIR_ROOT})

add_library(tavir_fuzzed STATIC ${TAVIR_FUZZED_SOURCES}
  ${TAVIR_ROOT}/tests/support/run_harness.cpp
  ${TAVIR_ROOT}/tests/support/console_fixture.cpp)
target_include_directories(tavir_fuzzed PUBLIC ${TAVIR_ROOT}/src ${TAVIR_ROOT}/tests)
target_compile_options(tavir_fuzzed PRIVATE -fsanitize=fuzzer-no-link)

# One target for each NAME_fuzz.cpp, named fuzz_NAME.
file(GLOB TAVIR_FUZZ_SOURCES CONFIGURE_DEPENDS ${TAVIR_ROOT}/tests/fuzz/*_fuzz.cpp)
foreach(source IN LISTS TAVIR_FUZZ_SOURCES)
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" target ${name})
  add_executable(fuzz_${target} ${source})
  target_link_libraries(fuzz_${target} PRIVATE tavir_fuzzed)
  target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()
