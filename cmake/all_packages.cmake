# The package build. Building it runs the workflow of each build that makes
# a package (configure, build, test the binary, pack into SQUARE_TABLE_PACKAGE_DIR),
# then writes the record of the build environment and lists the packages
# in SHA256SUMS (cmake/make_all_packages.sh). Its tests check the packages
# themselves.

# Every Linux target besides amd64, by GNU triplet; each is a `cross` build.
include(cmake/linux-targets.cmake)

include(cmake/source_date_epoch.cmake)
add_custom_target(all_packages ALL
    COMMAND bash cmake/make_all_packages.sh ${PROJECT_SOURCE_DIR} ${SQUARE_TABLE_PACKAGE_DIR} ${PROJECT_VERSION} ${source_date_epoch}
            ${linux_triplets}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL VERBATIM)

include(CTest)
if(BUILD_TESTING)
    foreach(name IN ITEMS packages lintian hardening version reproducible)
        add_test(NAME ${name}
            COMMAND bash ${PROJECT_SOURCE_DIR}/tests/${name}.sh
                    ${SQUARE_TABLE_PACKAGE_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
    endforeach()
    set_tests_properties(reproducible PROPERTIES SKIP_RETURN_CODE 77)
endif()
