# Fails the build unless each of the C library's long double sine, cosine,
# tangent and sine-and-cosine routines linked into BINARY (at least one must
# be) calls the wrapped reduction and none calls the library's own directly:
# a linker or library that stops honouring --wrap must not go unnoticed.
#   cmake -DOBJDUMP=objdump -DBINARY=path -P check_reduction_wrap.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${BINARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${BINARY}")
endif()
set(found 0)
# Each routine is listed under its own name or its public alias.
foreach(routine sinl cosl tanl sincosl)
  string(REGEX MATCH "<(__)?${routine}>:\n([^\n]+\n)+" body "${listing}")
  if(body STREQUAL "")
    continue()
  endif()
  math(EXPR found "${found} + 1")
  if(NOT body MATCHES "call[^\n]*<__wrap___ieee754_rem_pio2l>")
    message(FATAL_ERROR "${BINARY}: ${routine} does not call the wrapped reduction")
  endif()
  if(body MATCHES "<__ieee754_rem_pio2l>")
    message(FATAL_ERROR "${BINARY}: ${routine} still calls the library's reduction")
  endif()
endforeach()
if(found EQUAL 0)
  message(FATAL_ERROR "${BINARY}: none of the library's long double sine, cosine or tangent routines found")
endif()
