# Reads cmake/linux-targets.txt: linux_triplets, the GNU triplets, and for
# each, linux_architecture_TRIPLET, Debian's name for it, and
# linux_qemu_TRIPLET, qemu-user's name for its processor.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/linux-targets.txt lines REGEX "^[^#]")
set(linux_triplets)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^ ]+) +([^ ]+) +([^ ]+) +(.+)$" _ "${line}")
    list(APPEND linux_triplets ${CMAKE_MATCH_1})
    set(linux_architecture_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    set(linux_qemu_${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
endforeach()

# libc_installed(ARCHITECTURE VARIABLE): VARIABLE is true if that Debian
# architecture's libc6 is installed beside the machine's (multiarch), which
# a .deb for it needs (.ci/install-deps installs it where Debian serves it).
function(libc_installed architecture variable)
    execute_process(COMMAND dpkg-query -W -f=\${Status} libc6:${architecture}
        OUTPUT_VARIABLE status ERROR_QUIET)
    string(COMPARE EQUAL "${status}" "install ok installed" installed)
    set(${variable} ${installed} PARENT_SCOPE)
endfunction()
