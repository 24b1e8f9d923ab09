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
