# The decimal conversion's proof against MPFR and the C library's strtold
# (tools/decimal_conversion_proof.cpp). Unsanitized in every build, so that
# the sampled test takes the same time everywhere; the tests need it, and so
# MPFR, wherever they are built: but a cross build, whose root has no MPFR
# and whose long double is not the x87 format that strtold is compared in.

if(TARGET tavir_tests AND NOT CMAKE_CROSSCOMPILING)
  find_path(TAVIR_MPFR_INCLUDE mpfr.h REQUIRED)
  find_library(TAVIR_MPFR_LIBRARY mpfr REQUIRED)
  find_library(TAVIR_GMP_LIBRARY gmp REQUIRED)

  get_directory_property(plain_options COMPILE_OPTIONS)
  list(REMOVE_ITEM plain_options ${TAVIR_SANITIZER_FLAGS})
  add_executable(decimal_conversion_proof ${CMAKE_SOURCE_DIR}/tools/decimal_conversion_proof.cpp
    ${CMAKE_SOURCE_DIR}/src/arithmetic/decimal_to_extended.cpp
    ${CMAKE_SOURCE_DIR}/src/arithmetic/extended_to_double.cpp
    ${CMAKE_SOURCE_DIR}/src/arithmetic/extended_float.cpp)
  target_include_directories(decimal_conversion_proof PRIVATE ${CMAKE_SOURCE_DIR}/src ${TAVIR_MPFR_INCLUDE})
  target_link_libraries(decimal_conversion_proof PRIVATE ${TAVIR_MPFR_LIBRARY} ${TAVIR_GMP_LIBRARY})
  set_target_properties(decimal_conversion_proof PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    COMPILE_OPTIONS "${plain_options}" LINK_OPTIONS "")
  # It holds the conversion beside the hardware's long double, so it is built
  # on the hardware form of the extended type even in a software-form build.
  target_compile_options(decimal_conversion_proof PRIVATE -UTAVIR_SOFT_EXTENDED_FLOAT)
  add_dependencies(tavir_tests decimal_conversion_proof)
endif()
