# The measuring and proof programs in tools/. They link the program's own
# library, so that what they measure or prove is the code the program runs.

# Every float cosine of the arc through the elevation steps, against the
# bound the chart uses to pass over satellites below the horizon, and every
# float angle's double cosine against its extended one.
add_executable(visibility_proof ${CMAKE_SOURCE_DIR}/tools/visibility_proof.cpp)
target_link_libraries(visibility_proof PRIVATE tavir_core)
set_target_properties(visibility_proof PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TARGET tavir_tests)
  add_dependencies(tavir_tests visibility_proof)
endif()

# Every finite float through both routes of a numeric field (minutes).
add_executable(numeric_field_proof EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/numeric_field_proof.cpp)
target_link_libraries(numeric_field_proof PRIVATE tavir_core)
set_target_properties(numeric_field_proof PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Every float the look angles' double-precision estimates are used for,
# against the extended steps they stand in for.
add_executable(look_angle_estimate_proof ${CMAKE_SOURCE_DIR}/tools/look_angle_estimate_proof.cpp)
target_link_libraries(look_angle_estimate_proof PRIVATE tavir_core)
set_target_properties(look_angle_estimate_proof PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TARGET tavir_tests)
  add_dependencies(tavir_tests look_angle_estimate_proof)
endif()
