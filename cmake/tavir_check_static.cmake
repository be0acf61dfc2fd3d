# Run by CPack on the staged files, before it packs them (CPack has stripped
# the program by then).
#
# The package has no Depends, which is right only for a program that loads no
# shared library: one with a program interpreter (the dynamic loader) stops
# the package. The .comment section, the compilers' version strings, goes as
# Debian's own packaging tools remove it.
file(GLOB_RECURSE tavir_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/tavir")
list(LENGTH tavir_programs tavir_program_count)
if(NOT tavir_program_count EQUAL 1)
  message(FATAL_ERROR "staged package: expected one bin/tavir, found: ${tavir_programs}")
endif()

execute_process(COMMAND ${CPACK_TAVIR_READELF} --program-headers --wide ${tavir_programs}
  OUTPUT_VARIABLE tavir_headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT tavir_headers MATCHES "LOAD")
  message(FATAL_ERROR "staged package: readelf shows no program headers for ${tavir_programs}")
endif()
if(tavir_headers MATCHES "INTERP|program interpreter")
  message(FATAL_ERROR "staged package: ${tavir_programs} is dynamically linked (it has a program "
    "interpreter), but the package declares no Depends. Build it with the static link.")
endif()

execute_process(COMMAND ${CPACK_TAVIR_OBJCOPY} --remove-section=.comment ${tavir_programs}
  COMMAND_ERROR_IS_FATAL ANY)
