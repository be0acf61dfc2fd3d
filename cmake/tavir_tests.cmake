# The tests: one program for each kind, so that `ctest -L KIND` runs one
# kind and `make check` the quick ones. Every *.cpp under tests/ (but
# tests/fuzz and tests/support) is a test file, found by itself: a unit
# test (in the process), or under tests/app a program test (the built
# program or the project's scripts, through pipes and pseudo terminals),
# unless the table below gives it a kind that needs more:
#   terminal  a real terminal (tmux, or xterm on a private X server)
#   spooler   a print scheduler of the test's own (cupsd)
#   package   the package tools (man-db, binutils, cmake --install)
set(TAVIR_TERMINAL_TESTS tests/app/terminal_session_run_test.cpp tests/app/real_terminal_resize_test.cpp
  tests/app/real_terminal_history_test.cpp tests/app/write_failure_signals_run_test.cpp)
set(TAVIR_SPOOLER_TESTS tests/platform/linux/real_spooler_test.cpp)
set(TAVIR_PACKAGE_TESTS tests/app/packaging_test.cpp)
set(TAVIR_TEST_KINDS unit program terminal spooler package)

file(GLOB_RECURSE tavir_test_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/*.cpp)
list(FILTER tavir_test_files EXCLUDE REGEX "^tests/(fuzz|support)/")
set(TAVIR_UNIT_TESTS ${tavir_test_files})
set(TAVIR_PROGRAM_TESTS ${tavir_test_files})
list(FILTER TAVIR_UNIT_TESTS EXCLUDE REGEX "^tests/app/")
list(FILTER TAVIR_PROGRAM_TESTS INCLUDE REGEX "^tests/app/")
foreach(file IN LISTS TAVIR_TERMINAL_TESTS TAVIR_SPOOLER_TESTS TAVIR_PACKAGE_TESTS)
  if(NOT file IN_LIST tavir_test_files)
    message(FATAL_ERROR "cmake/tavir_tests.cmake gives ${file} a kind, but there is no such test file")
  endif()
  list(REMOVE_ITEM TAVIR_UNIT_TESTS ${file})
  list(REMOVE_ITEM TAVIR_PROGRAM_TESTS ${file})
endforeach()

# What every kind shares: the helpers under tests/support and the main,
# built once.
file(GLOB tavir_test_support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(tavir_test_support STATIC ${tavir_test_support})
target_include_directories(tavir_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(tavir_test_support PUBLIC tavir_core GTest::gtest GTest::gmock)
# Whole-program tests start the built binary (TAVIR_BINARY: in a cross
# build, through the emulator) and read its file (TAVIR_PROGRAM_FILE).
# The package's check of a staged program strips it with the objcopy of
# the build's target (in a cross build, the cross binutils').
if(NOT TAVIR_STARTED_PROGRAM)
  set(TAVIR_STARTED_PROGRAM $<TARGET_FILE:tavir>)
  set(TAVIR_TEST_OBJCOPY objcopy)
endif()
target_compile_definitions(tavir_test_support PUBLIC TAVIR_BINARY="${TAVIR_STARTED_PROGRAM}"
  TAVIR_PROGRAM_FILE="$<TARGET_FILE:tavir>" TAVIR_OBJCOPY="${TAVIR_TEST_OBJCOPY}"
  TAVIR_BUILD_DIR="${CMAKE_BINARY_DIR}" TAVIR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVIR_VERSION="${PROJECT_VERSION}")
# The proof programs of a cross build run under the emulator too.
if(CMAKE_CROSSCOMPILING)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " tavir_tool_launcher)
  target_compile_definitions(tavir_test_support PUBLIC TAVIR_TESTS_UNDER_EMULATOR
    TAVIR_TOOL_LAUNCHER="${tavir_tool_launcher} ")
else()
  target_compile_definitions(tavir_test_support PUBLIC TAVIR_TOOL_LAUNCHER="")
endif()

# The golden Dallas session's writer: run on request only (`make golden`),
# never by a test, but built with the tests so that it is never older than
# the program it records.
add_executable(record_golden_session ${CMAKE_SOURCE_DIR}/tools/record_golden_session.cpp)
target_link_libraries(record_golden_session PRIVATE tavir_test_support)
set_target_properties(record_golden_session PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Under qemu-user the proofs' sampled runs take up to 50 times as long (a
# minute and a half on the ARMv6 model).
if(CMAKE_CROSSCOMPILING)
  set(tavir_test_timeout 600)
else()
  set(tavir_test_timeout 120)
endif()

# The program gives the terminal back on SIGSEGV (a stack overflow among
# its causes) and then ends by that signal, as its tests check. Clang's
# AddressSanitizer takes that signal over from it and aborts instead, so
# under the sanitizers the signal stays the program's; every other error
# the sanitizers find they still report.
set(tavir_test_environment)
if(TAVIR_SANITIZE)
  set(tavir_test_environment ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::handle_segv=0")
endif()

# Builds them all: cmake --build build --target tavir_tests.
add_custom_target(tavir_tests ALL)
foreach(kind IN LISTS TAVIR_TEST_KINDS)
  string(TOUPPER ${kind} upper)
  if(NOT TAVIR_${upper}_TESTS)
    continue()
  endif()
  list(TRANSFORM TAVIR_${upper}_TESTS PREPEND ${CMAKE_SOURCE_DIR}/)
  add_executable(tavir_${kind}_tests ${TAVIR_${upper}_TESTS})
  target_link_libraries(tavir_${kind}_tests PRIVATE tavir_test_support)
  add_dependencies(tavir_${kind}_tests tavir)
  add_dependencies(tavir_tests tavir_${kind}_tests)
  gtest_discover_tests(tavir_${kind}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${tavir_test_timeout} LABELS ${kind}
    ${tavir_test_environment})
endforeach()

# The longest test waits out lp's real 20 s deadline: started first, it runs
# beside the others instead of after them.
file(WRITE ${CMAKE_BINARY_DIR}/tavir_test_costs.cmake
  "list(FIND tavir_spooler_tests_TESTS RealSpooler.AStalledSchedulerIsReportedAsAJobThatMayStillPrint at)\n"
  "if(at GREATER -1)\n"
  "  set_tests_properties(RealSpooler.AStalledSchedulerIsReportedAsAJobThatMayStillPrint PROPERTIES COST 1000)\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/tavir_test_costs.cmake)
