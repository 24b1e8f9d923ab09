# The package build. Building it runs the workflow of each preset that
# makes a package (configure, build, test the binary, pack into
# build/packages), then lists the packages in SHA256SUMS. Its tests check
# the packages themselves.

set(package_presets release deb arm64)
set(packages ${PROJECT_SOURCE_DIR}/build/packages)

# The umask is set to 022, as dpkg-buildpackage sets it: cpack gives the
# members of a .deb the modes that the caller's umask leaves.
add_custom_target(packages ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${packages}
    COMMAND sh -c [[umask 022 && for preset; do "$0" --workflow --preset "$preset" || exit; done]]
            ${CMAKE_COMMAND} ${package_presets}
    COMMAND ${CMAKE_COMMAND} -E chdir ${packages}
            sh -c "sha256sum -- *.deb *.tar.gz >SHA256SUMS"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL VERBATIM)

include(CTest)
if(BUILD_TESTING)
    foreach(name IN ITEMS packages lintian hardening reproducible)
        add_test(NAME ${name}
            COMMAND bash ${PROJECT_SOURCE_DIR}/tests/${name}.sh
                    ${packages} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
    endforeach()
    set_tests_properties(reproducible PROPERTIES SKIP_RETURN_CODE 77)
endif()
