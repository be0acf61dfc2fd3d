# Proof programs of the program's own trigonometry against MPFR
# (libmpfr-dev), each with a sampled run among the tests. They link the
# program's library as the tests do. Not in a cross build, whose root has no
# MPFR (and whose long double is not the x87 format they read results in).
if(TARGET tavir_tests AND NOT CMAKE_CROSSCOMPILING)
  find_path(TAVIR_MPFR_INCLUDE mpfr.h REQUIRED)
  find_library(TAVIR_MPFR_LIBRARY mpfr REQUIRED)
  find_library(TAVIR_GMP_LIBRARY gmp REQUIRED)
  find_package(Threads REQUIRED)

  function(tavir_mpfr_proof name)
    add_executable(${name} ${CMAKE_SOURCE_DIR}/tools/${name}.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools ${TAVIR_MPFR_INCLUDE})
    target_link_libraries(${name} PRIVATE tavir_core ${TAVIR_MPFR_LIBRARY} ${TAVIR_GMP_LIBRARY} Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    add_dependencies(tavir_tests ${name})
  endfunction()

  # Sine, cosine, tangent and arc tangent of the extended type and their
  # reductions, over every argument the look angles can give them.
  tavir_mpfr_proof(trigonometry_proof)
  # The chart's rows against the same steps with correctly rounded functions.
  tavir_mpfr_proof(chart_steps_proof)
endif()

# The library's objects themselves call no C library trigonometry (and the
# chart's and the arithmetic's no decimal conversion): a test reads their
# undefined symbols and their code.
if(TARGET tavir_tests)
  add_test(NAME OwnArithmetic.NoLibraryTrigonometryInTheObjects
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP}
      "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:tavir_core>,|>" -P ${CMAKE_SOURCE_DIR}/cmake/check_own_arithmetic.cmake)
endif()
