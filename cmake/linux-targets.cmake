# Reads cmake/linux-targets.txt through tools/linux_targets.sh, the one
# reader of that table: linux_triplets, the GNU triplets, and for each,
# linux_architecture_TRIPLET, Debian's name for it, linux_qemu_TRIPLET,
# qemu-user's name for its processor, and linux_compiler_TRIPLET, the
# Debian package of its cross compiler. A line that the reader refuses
# stops configure with its message.
function(read_linux_targets)
    set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/linux-targets.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    execute_process(COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/linux_targets.sh ${table}
        OUTPUT_VARIABLE targets ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "tools/linux_targets.sh ended with ${status}: ${error}")
    endif()
    string(STRIP "${targets}" targets)
    string(REPLACE "\n" ";" targets "${targets}")
    set(triplets)
    foreach(target IN LISTS targets)
        string(REPLACE "\t" ";" fields "${target}")
        list(GET fields 0 triplet)
        list(APPEND triplets ${triplet})
        list(GET fields 1 architecture)
        list(GET fields 2 qemu)
        list(GET fields 4 compiler)
        set(linux_architecture_${triplet} ${architecture} PARENT_SCOPE)
        set(linux_qemu_${triplet} ${qemu} PARENT_SCOPE)
        set(linux_compiler_${triplet} ${compiler} PARENT_SCOPE)
    endforeach()
    set(linux_triplets ${triplets} PARENT_SCOPE)
endfunction()
read_linux_targets()

# installed(PACKAGE VARIABLE): VARIABLE is true if dpkg has PACKAGE, such as
# libc6:armhf, installed.
function(installed package variable)
    execute_process(COMMAND dpkg-query -W -f=\${Status} ${package}
        OUTPUT_VARIABLE status ERROR_QUIET)
    string(COMPARE EQUAL "${status}" "install ok installed" is_installed)
    set(${variable} ${is_installed} PARENT_SCOPE)
endfunction()
