# The package build (packaging/make_all_packages.sh). The record of the
# tarballs and the zip takes debian/control with the cross compilers
# added, written here. Its tests check the packages themselves.

# The amd64 tarball ships with its start-up order, on any machine.
include(cmake/startup_tools.cmake)
if(startup_tools_missing)
    message(FATAL_ERROR "The amd64 tarball ships with its start-up order, and ${startup_tools_missing}.")
endif()

# The builds that ship, each a preset, with the triplet of a Linux target
# after a colon: the release and .deb builds of the machine's own target,
# the Windows build, and for each other Linux target its static `cross`
# build and, where its architecture's libc6 is installed beside the
# machine's (multiarch; .ci/install-deps installs it where Debian serves
# it), its `cross-deb`.
include(cmake/linux-targets.cmake)
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(shipped_builds release deb windows)
set(build_depends "")
set(machine_in_table OFF)
foreach(triplet IN LISTS linux_triplets)
    set(architecture ${linux_architecture_${triplet}})
    if(architecture STREQUAL machine)
        set(machine_in_table ON)
        continue()
    endif()
    list(APPEND shipped_builds cross:${triplet})
    string(APPEND build_depends ", ${linux_compiler_${triplet}}")
    # The glibc that the target's programs link (cmake/linux-cross.cmake).
    installed(libc6-dev:${architecture} archive_glibc)
    if(archive_glibc)
        string(APPEND build_depends ", libc6-dev:${architecture}")
    endif()
    installed(libc6:${architecture} installed)
    if(installed)
        list(APPEND shipped_builds cross-deb:${triplet})
        string(APPEND build_depends ", libc6:${architecture}")
    else()
        message(STATUS "No .deb for ${architecture}: libc6:${architecture} is not installed")
    endif()
endforeach()

if(NOT machine_in_table)
    message(FATAL_ERROR "The package build makes the machine's own target natively, and this machine's "
        "architecture, ${machine}, has no line in cmake/linux-targets.txt")
endif()

file(READ debian/control control)
string(REPLACE "\nBuild-Depends: " "\nBuild-Depends: build-essential${build_depends}, " control "${control}")
file(WRITE ${CMAKE_BINARY_DIR}/control "${control}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS debian/control)

# The builds run Debian's cmake (packaging/make_all_packages.sh runs the
# system's commands alone); the record names its package, whichever
# cmake runs this one.
file(REAL_PATH ${CMAKE_COMMAND} cmake_command)
execute_process(COMMAND dpkg-query -S ${cmake_command} RESULT_VARIABLE not_debian OUTPUT_QUIET ERROR_QUIET)
if(not_debian)
    message(WARNING "${CMAKE_COMMAND} is not Debian's: the builds run Debian's cmake instead")
endif()

# The reproducibility check rebuilds the packages to compare their bytes,
# and has no need to run each build's suite again.
option(SQUARE_TABLE_BUILD_SUITES "Run each build's suite before packing it" ON)

include(cmake/source_date_epoch.cmake)
add_custom_target(all_packages ALL
    COMMAND bash packaging/make_all_packages.sh ${PROJECT_SOURCE_DIR} ${SQUARE_TABLE_PACKAGE_DIR} ${PROJECT_VERSION} ${package_files} ${source_date_epoch}
            $<BOOL:${SQUARE_TABLE_BUILD_SUITES}> ${CMAKE_BINARY_DIR}/control ${shipped_builds}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL VERBATIM)

include(CTest)
if(BUILD_TESTING)
    foreach(name IN ITEMS packages buildinfo lintian hardening version order_tools reproducible)
        add_test(NAME ${name}
            COMMAND bash ${PROJECT_SOURCE_DIR}/tests/${name}.sh
                    ${SQUARE_TABLE_PACKAGE_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${package_files})
    endforeach()
endif()
