# The Debian package (`make deb`): the program stripped and static, the manual
# page and the changelog compressed with gzip -9n as Debian wants them, the
# copyright and the lintian override, packed by CPack's DEB generator.
if(TAVIR_SANITIZE)
  message(FATAL_ERROR "The Debian package takes the plain program: configure it without TAVIR_SANITIZE")
endif()

set(TAVIR_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# The changelog names the version of each entry; its latest must be this
# one, so that a new version cannot go out without its entry.
file(STRINGS ${TAVIR_PACKAGING_DIR}/changelog tavir_changelog_top LIMIT_COUNT 1)
if(NOT tavir_changelog_top MATCHES "^tavir \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry is not for version ${PROJECT_VERSION}: ${tavir_changelog_top}")
endif()

# -n: no name or time stamp inside, so the same page packs to the same bytes.
find_program(TAVIR_GZIP gzip REQUIRED)
function(tavir_gzip source target)
  execute_process(COMMAND ${TAVIR_GZIP} -9n -c ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
tavir_gzip(${CMAKE_BINARY_DIR}/tavir.1 ${CMAKE_BINARY_DIR}/tavir.1.gz)
tavir_gzip(${TAVIR_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVIR_PACKAGING_DIR}/changelog)

install(FILES ${CMAKE_BINARY_DIR}/tavir.1.gz DESTINATION share/man/man1)
install(FILES ${TAVIR_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/tavir)
install(FILES ${TAVIR_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME tavir)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "tavir maintainers <maintainers@tavir.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Static: no shared library, so no Depends (the check below makes sure).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-client)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "aiming chart for a satellite-television dish")
# CPack puts the summary on the first line, before this long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "For a location typed in as its name, magnetic deviation, latitude and
longitude, tavir shows the true azimuth, the magnetic azimuth and the
elevation at which a receiving dish must point for each geostationary
satellite of its built-in table, or that the satellite cannot be seen from
there. The chart is drawn in the terminal and, on request, also printed
through a printer device or the print spooler (lp, from cups-client).
With its standard streams redirected it reads its replies from standard
input and writes the chart to standard output.")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/tavir_check_static.cmake)
set(CPACK_TAVIR_READELF ${CMAKE_READELF})
set(CPACK_TAVIR_OBJCOPY ${CMAKE_OBJCOPY})

include(CPack)
