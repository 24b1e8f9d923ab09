# The package build. Building it runs the workflow of each build that makes
# a package (configure, build, test the binary, pack into build/packages),
# then lists the packages in SHA256SUMS. Its tests check the packages
# themselves.

# Every Linux target besides amd64, by GNU triplet; each is a `cross` build.
set(cross_triplets
    aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu
    powerpc64le-linux-gnu riscv64-linux-gnu s390x-linux-gnu)
set(packages ${PROJECT_SOURCE_DIR}/build/packages)

add_custom_target(packages ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${packages}
    COMMAND ${CMAKE_COMMAND} --workflow --preset release
    COMMAND ${CMAKE_COMMAND} --workflow --preset deb
    COMMAND ${CMAKE_COMMAND} --workflow --preset windows
    COMMAND sh -c [[for triplet; do SQUARE_TABLE_TRIPLET=$triplet "$0" --workflow --preset cross || exit; done]]
            ${CMAKE_COMMAND} ${cross_triplets}
    COMMAND ${CMAKE_COMMAND} -E chdir ${packages}
            sh -c "sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS"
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
