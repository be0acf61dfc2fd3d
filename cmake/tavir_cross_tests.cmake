# The tests of a cross build (a toolchain file of cmake/cross): GoogleTest built
# from the sources Debian's googletest package ships, with the cross
# compiler, since the cross root has no GoogleTest of its own; and a
# launcher script that starts the built program under the emulator, for the
# tests that start it as a program of this machine would be.

set(TAVIR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the cross tests")
if(NOT EXISTS ${TAVIR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  if(TAVIR_TESTS)
    message(FATAL_ERROR "no GoogleTest sources in ${TAVIR_GOOGLETEST_SOURCE} (install googletest)")
  endif()
  set(GTest_FOUND FALSE)
  return()
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# GoogleTest's own code is not held to the project's warnings.
get_directory_property(tavir_saved_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${TAVIR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${tavir_saved_options}")
set(GTest_FOUND TRUE)

# The tests start this in place of the program: exec keeps the process, so
# a test that signals or waits for the started program reaches the emulator
# that runs it.
set(TAVIR_STARTED_PROGRAM ${CMAKE_BINARY_DIR}/tavir_emulated)
file(WRITE ${TAVIR_STARTED_PROGRAM} "#!/bin/sh\nexec ${CMAKE_BINARY_DIR}/emulated ${CMAKE_BINARY_DIR}/tavir \"$@\"\n")
file(CHMOD ${TAVIR_STARTED_PROGRAM} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(TAVIR_TEST_OBJCOPY ${CMAKE_OBJCOPY})
