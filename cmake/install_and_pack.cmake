# What ships beside the program, and the `pack` target, which makes this
# build's package in SQUARE_TABLE_PACKAGE_DIR (packaging/make_package.sh): a tarball or,
# for Windows, a zip (SQUARE_TABLE_PACKAGE_FORMAT).

configure_file(doc/square_table.1.in square_table.1 @ONLY)
set(manual ${CMAKE_CURRENT_BINARY_DIR}/square_table.1)

if(WIN32)
    # The zip holds the program, its manual as text and the licence, side
    # by side; the text files end their lines in CR LF, as Windows's own do.
    add_custom_command(OUTPUT square_table.txt
        COMMAND sh -c [[groff -man -Tascii -P-cbou "$0" | sed 's/$/\r/' >"$1"]]
                ${manual} square_table.txt
        DEPENDS ${manual} VERBATIM)
    add_custom_command(OUTPUT LICENSE.txt
        COMMAND sh -c [[sed 's/$/\r/' "$0" >"$1"]] ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt
        DEPENDS LICENSE VERBATIM)
    add_custom_target(docs ALL DEPENDS square_table.txt LICENSE.txt)
    install(TARGETS square_table RUNTIME DESTINATION .)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/square_table.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)
    set(architecture windows-amd64)
else()
    # The manual page and the changelog ship compressed. gzip -9n stores no
    # name and no time, so the bytes depend on the text alone.
    foreach(source IN ITEMS ${manual} ${PROJECT_SOURCE_DIR}/debian/changelog)
        get_filename_component(name ${source} NAME)
        add_custom_command(OUTPUT ${name}.gz
            COMMAND sh -c [[gzip -9nc "$0" >"$1"]] ${source} ${name}.gz
            DEPENDS ${source} VERBATIM)
        list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    endforeach()
    add_custom_target(docs ALL DEPENDS ${compressed})

    set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})
    install(TARGETS square_table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/square_table.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${docdir})

    set(architecture ${debian_architecture})
endif()

# Only a static build ships in an archive of its own: dpkg-buildpackage
# makes the .deb of the others (debian/rules).
if(NOT SQUARE_TABLE_STATIC)
    return()
endif()
set(SQUARE_TABLE_PACKAGE_FORMAT tar.gz CACHE STRING "What `pack` makes: tar.gz or zip")
add_custom_target(pack
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${source_date_epoch}
            bash ${PROJECT_SOURCE_DIR}/packaging/make_package.sh ${SQUARE_TABLE_PACKAGE_FORMAT}
            ${CMAKE_BINARY_DIR} ${package_files}_${architecture}
            ${SQUARE_TABLE_PACKAGE_DIR} "${PROJECT_HOMEPAGE_URL}" "${link_map}"
    DEPENDS square_table docs
    VERBATIM)
