# Speed settings of the static program, and the tools that prove them.
#
# The C library's long double sine, cosine and tangent reduce every argument
# above pi/4 by its full multi-precision routine. The static program wraps
# that routine at link time (src/chart/libm_reduction_wrap.cpp) and reduces
# medium-range arguments itself (src/chart/half_pi_reduction).
# tools/reduction_proof shows that the results stay the library's; a check
# after each link shows that the wrap applies.
#
# The sanitizer build links dynamically, where the library's internal calls
# cannot be wrapped: its program keeps the library's own reduction throughout
# (the same results, by the proof). The proof tool is built static and
# unsanitized in every build, so the sampled test runs there too.

set(TAVIR_REDUCTION_WRAP -Wl,--wrap=__ieee754_rem_pio2l)
function(tavir_check_reduction_wrap target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DBINARY=$<TARGET_FILE:${target}>
      -P ${CMAKE_SOURCE_DIR}/cmake/check_reduction_wrap.cmake
    COMMENT "Checking that the trigonometric reduction is wrapped in ${target}")
endfunction()
# The shared compile settings without the sanitizers.
get_directory_property(TAVIR_PLAIN_COMPILE_OPTIONS COMPILE_OPTIONS)
list(REMOVE_ITEM TAVIR_PLAIN_COMPILE_OPTIONS ${TAVIR_SANITIZER_FLAGS})

if(NOT TAVIR_SANITIZE)
  # Link-time optimisation of the program. The library's objects carry both
  # the compiler's intermediate form and machine code, so that the tests link
  # them as usual, without an optimising link.
  target_compile_options(tavir_core PRIVATE -flto=auto -ffat-lto-objects)

  # How the static program is linked: the reduction wrapped, optimised across
  # files. GCC 12 reports a false overflow in std::string's swap once inlined
  # across files (the library's own code, not the program's).
  function(tavir_static_program target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/chart/libm_reduction_wrap.cpp)
    target_compile_options(${target} PRIVATE -flto=auto)
    target_link_options(${target} PRIVATE ${TAVIR_REDUCTION_WRAP} -flto=auto -Wno-stringop-overflow)
  endfunction()
  tavir_static_program(tavir)
  tavir_check_reduction_wrap(tavir)

  # Where the library's long double sine and cosine kernels fall modulo 128
  # bytes moves a chart's cost by up to a quarter on the processor measured
  # (README, Speed), and their place follows the size of all the code linked
  # before them. The program is linked once unpadded to find it, then with
  # the padding that puts __kernel_cosl (and __kernel_sinl, 512 bytes before
  # it) at the offset measured best; a check after the link fails the build
  # if it lands elsewhere.
  set(TAVIR_KERNEL_OFFSET 96 CACHE STRING
    "Where __kernel_cosl is placed past a 128-byte boundary (a multiple of 16; tools/layout_spread.sh tries them all)")
  add_executable(tavir_unplaced ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(tavir_unplaced PRIVATE tavir_core)
  target_link_options(tavir_unplaced PRIVATE -static)
  tavir_static_program(tavir_unplaced)
  set(placement ${CMAKE_BINARY_DIR}/kernel_placement.cpp)
  add_custom_command(OUTPUT ${placement}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBINARY=$<TARGET_FILE:tavir_unplaced>
      -DOFFSET=${TAVIR_KERNEL_OFFSET} -DOUTPUT=${placement} -P ${CMAKE_SOURCE_DIR}/cmake/place_kernels.cmake
    DEPENDS tavir_unplaced ${CMAKE_SOURCE_DIR}/cmake/place_kernels.cmake
    COMMENT "Placing the trigonometric kernels of the program")
  target_sources(tavir PRIVATE ${placement})
  add_custom_command(TARGET tavir POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBINARY=$<TARGET_FILE:tavir> -DOFFSET=${TAVIR_KERNEL_OFFSET}
      -DCHECK=ON -P ${CMAKE_SOURCE_DIR}/cmake/place_kernels.cmake
    COMMENT "Checking where the trigonometric kernels of tavir fall")
endif()

# Everything else that links the library links its machine code: GCC's
# linker plugin would otherwise optimise the whole of it again at each link.
function(tavir_link_without_lto)
  if(NOT TAVIR_SANITIZE)
    foreach(target ${ARGN})
      if(TARGET ${target})
        target_link_options(${target} PRIVATE -fno-lto)
      endif()
    endforeach()
  endif()
endfunction()

# A proof program of the trigonometry: static and unsanitized in every
# build, with the reduction wrapped as in the program, and checked for it.
function(tavir_trigonometry_proof name)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/tools/${name}.cpp ${ARGN}
    ${CMAKE_SOURCE_DIR}/src/chart/half_pi_reduction.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    COMPILE_OPTIONS "${TAVIR_PLAIN_COMPILE_OPTIONS}"
    LINK_OPTIONS "-static;${TAVIR_REDUCTION_WRAP}")
  tavir_check_reduction_wrap(${name})
endfunction()

# The reduction against the library's own; it brings its own wrapper, which
# can also call the library's reduction.
tavir_trigonometry_proof(reduction_proof)
# Every float cosine of the arc through the elevation steps, against the
# bound the chart uses to pass over satellites below the horizon, and every
# float angle's double cosine against its long double one.
tavir_trigonometry_proof(visibility_proof ${CMAKE_SOURCE_DIR}/src/chart/look_angles.cpp
  ${CMAKE_SOURCE_DIR}/src/chart/libm_reduction_wrap.cpp)

if(TARGET tavir_tests)
  add_dependencies(tavir_tests reduction_proof visibility_proof)
endif()

# Every finite float through both routes of a numeric field (minutes).
add_executable(numeric_field_proof EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/numeric_field_proof.cpp)
target_link_libraries(numeric_field_proof PRIVATE tavir_core)
set_target_properties(numeric_field_proof PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

tavir_link_without_lto(tavir_tests numeric_field_proof tavir_bench)
