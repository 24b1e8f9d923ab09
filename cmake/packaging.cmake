# What ships beside the program, and the CPack settings for the packages:
# a .deb from the dynamic build and a tarball from a static one (each
# package preset picks its generator). The files go to build/packages.

set(package_name square-table)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})

# The manual page and the changelog ship compressed. gzip -9n stores no
# name and no time, so the bytes depend on the text alone.
foreach(source IN ITEMS doc/square_table.1 doc/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${name}.gz
        COMMAND sh -c [[gzip -9nc "$0" >"$1"]] ${PROJECT_SOURCE_DIR}/${source} ${name}.gz
        DEPENDS ${source} VERBATIM)
    list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

# The copyright file in Debian's machine-readable format, made from LICENSE.
file(READ LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(copyright_holders ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" licence_text "${licence}")
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
configure_file(cmake/copyright.in copyright @ONLY)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/square_table.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${docdir})
file(COPY LICENSE DESTINATION tarball_top
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(CPACK_TARBALL_TOP ${CMAKE_CURRENT_BINARY_DIR}/tarball_top)

# The architecture in the file names is Debian's name for the compiler's
# target (amd64, arm64); without dpkg-architecture, the CMake processor name.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-architecture -t ${target} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT architecture)
    set(architecture ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VENDOR "square_table developers")
set(CPACK_PACKAGE_CONTACT "square_table developers <maintainers@square-table.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the table of the squares of 1 to 100")
set(CPACK_PACKAGE_DESCRIPTION [=[
square_table writes the squares of the whole numbers 1 to 100 to standard
output, one line per number, each with a German caption. Every line is
flushed as soon as it is complete, and a failed write is reported with
exit status 1.]=])
set(CPACK_PACKAGE_FILE_NAME "${package_name}_${PROJECT_VERSION}_${architecture}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_SOURCE_TREE ${PROJECT_SOURCE_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends is worked out from the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
