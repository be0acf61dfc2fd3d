# The software extended type against the x87 it stands for: a proof that
# runs on x86-64 only, with the hardware's long double beside it. A second
# build takes the extended rounding with a deliberate fault
# (tools/faulty_extended_rounding.cpp), for the test that shows the proof
# finds one. Both are unsanitized in every build, so the sampled tests run
# at the same speed there.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  get_directory_property(tavir_arithmetic_proof_options COMPILE_OPTIONS)
  list(REMOVE_ITEM tavir_arithmetic_proof_options ${TAVIR_SANITIZER_FLAGS})
  set(tavir_arithmetic_proof_sources ${CMAKE_SOURCE_DIR}/tools/extended_arithmetic_proof.cpp
    ${CMAKE_SOURCE_DIR}/src/arithmetic/soft_extended_float.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/floating_point_environment.cpp)

  add_executable(extended_arithmetic_proof ${tavir_arithmetic_proof_sources}
    ${CMAKE_SOURCE_DIR}/src/arithmetic/soft_extended_rounding.cpp)
  add_executable(extended_arithmetic_proof_faulty ${tavir_arithmetic_proof_sources}
    ${CMAKE_SOURCE_DIR}/tools/faulty_extended_rounding.cpp)
  target_compile_definitions(extended_arithmetic_proof_faulty PRIVATE TAVIR_FAULTY_ROUNDING)
  foreach(proof extended_arithmetic_proof extended_arithmetic_proof_faulty)
    target_include_directories(${proof} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools)
    set_target_properties(${proof} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
      COMPILE_OPTIONS "${tavir_arithmetic_proof_options}" LINK_OPTIONS "")
    if(TARGET tavir_tests)
      add_dependencies(tavir_tests ${proof})
    endif()
  endforeach()
endif()
