"""The order in which lld lays out the release build's code, so that the
code that a run executes lies in few 64 KiB blocks.

    python3 layout/startup_order.py order PROGRAM MAP ORDER
        writes ORDER, lld's --symbol-ordering-file, for PROGRAM: the release
        linked without it, with --emit-relocs, and MAP, lld's map of it.
    python3 layout/startup_order.py blocks PROGRAM
        prints "MODEL BLOCKS" for each model: the number of 64 KiB blocks
        that hold the code that a run executes.

glibc picks its string functions by the CPU's features. So the runs are
traced under qemu-x86_64 as each of MODELS in each of ENVIRONMENTS, whatever
the host and the caller's environment. The order names each function that
a run enters, in the order of first entry. Then come the functions that
their code refers to, which native runs may enter and emulated ones do not.
First come those that code other than resolvers refers to, such as the
vDSO's set-up and the reading of GLIBC_TUNABLES. Last come those that
resolvers return, such as the string functions for AVX-512, grouped by the
name of their input section: a CPU takes most of its string functions from
one such group.
"""
import bisect
import re
import shutil
import subprocess
import sys

# Intel at x86-64 levels 3 and 2, AMD at 3 and 2, Hygon, and a CPU at 1.
MODELS = ["Haswell-v2", "Nehalem-v1", "EPYC-Rome-v1", "Opteron_G4-v1", "Dhyana-v1", "qemu64"]
# No variables, and a user's: glibc compares the names it finds at start.
ENVIRONMENTS = [{}, {"HOME": "/root", "LANG": "C.UTF-8", "LC_ALL": "C", "PATH": "/usr/bin:/bin"}]
BLOCK = 65536  # what Linux maps around a page that faults in a file
QEMU = shutil.which("qemu-x86_64") or "qemu-x86_64"  # on the caller's PATH, not the runs'


def read(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def executed(program, model, environment):
    """The addresses at which qemu translated code of PROGRAM in a run
    under MODEL, in the order in which it ran them first."""
    log = subprocess.run([QEMU, "-cpu", model, "-d", "in_asm", "-D", "/dev/stderr", program],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=environment, check=True)
    return [int(address, 16) for address in re.findall(r"^0x([0-9a-f]+):", log.stderr, re.M)]


def runs(program):
    """The addresses that the runs under each model execute, by model."""
    for model in MODELS:
        yield model, [a for environment in ENVIRONMENTS for a in executed(program, model, environment)]


class Functions:
    """The functions of PROGRAM's symbol table, found by address."""

    def __init__(self, program):
        # ADDRESS [SIZE] TYPE NAME, a line each. A function without a size
        # (those of crtbegin.o, say) runs to the next symbol.
        self.found, resolvers = {}, set()
        for line in read("nm", "--defined-only", "-S", program).splitlines():
            *numbers, kind, name = line.split()
            start = int(numbers[0], 16)
            if kind in "tTWi" and self.found.get(start, (None,))[0] is None:
                self.found[start] = (start + int(numbers[1], 16) if len(numbers) == 2 else None, name)
            if kind == "i":  # an indirect function, whose value is its resolver
                resolvers.add(start)
        self.starts = sorted(self.found)
        self.resolvers = {self.found[start][1] for start in resolvers}

    def at(self, address):
        """The name of the function that holds ADDRESS, or None."""
        i = bisect.bisect_right(self.starts, address) - 1
        end, name = self.found[self.starts[i]] if i >= 0 else (0, None)
        if end is None:
            end = self.starts[i + 1] if i + 1 < len(self.starts) else 0
        return name if address < end else None


def references(program, functions):
    """The functions that each function's code refers to, by name, in the
    order of the relocations that --emit-relocs kept."""
    refers = {}
    # The relocations of .text, each a line: offset, info, type, and the
    # symbol's value and name + addend.
    text = re.search(r"'\.rela\.text'.*?\n\n", read("readelf", "-rW", program), re.S)[0]
    line = r"^([0-9a-f]+) +[0-9a-f]+ +(R_X86_64_\w+) +([0-9a-f]+) +\S+ ([+-]) ([0-9a-f]+)$"
    for offset, kind, value, sign, addend in re.findall(line, text, re.M):
        target = int(value, 16) + int(sign + addend, 16)
        if kind.endswith(("PC32", "PLT32", "GOTPCREL", "GOTPCRELX")):
            target += 4  # relative to the end of the field, which ends the instruction
        source, referred = functions.at(int(offset, 16)), functions.at(target)
        if source and referred:
            refers.setdefault(source, {})[referred] = None
    return refers


def input_sections(map_path):
    """The name of the input section that holds each symbol, by the
    symbol's name, from lld's map: VMA, LMA, size and alignment, then an
    output section, or an input section indented 8, or a symbol 16."""
    sections, section = {}, None
    with open(map_path) as lines:
        for line in lines:
            rest = re.match(r" *[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9]+ (.*)", line)
            if rest and rest[1].startswith(" " * 16):
                sections.setdefault(rest[1].strip(), section)
            elif rest and rest[1].startswith(" " * 8):
                section = rest[1].rpartition(":(")[2].rstrip(")")
    return sections


def order(program, map_path, path):
    functions = Functions(program)
    entered = {}
    for _, addresses in runs(program):
        for address in addresses:
            entered.setdefault(functions.at(address), None)
    entered.pop(None, None)
    if not entered:
        sys.exit(f"startup_order.py: no run of {program} entered a function of its symbol table")
    called, returned = {}, {}
    refers = references(program, functions)
    for name in entered:
        referred = returned if name in functions.resolvers else called
        referred.update(dict.fromkeys(refers.get(name, ())))
    sections = input_sections(map_path)
    returned = sorted(returned, key=lambda name: sections.get(name) or "")
    # Each function where it first comes.
    with open(path, "w") as out:
        out.writelines(f"{name}\n" for name in dict.fromkeys([*entered, *called, *returned]))


def blocks(program):
    # The program's code: its loaded, executable segment.
    segment = re.search(r"^ *LOAD +\S+ +(0x[0-9a-f]+) +\S+ +\S+ +(0x[0-9a-f]+) R E ",
                        read("readelf", "-lW", program), re.M)
    start, size = int(segment[1], 16), int(segment[2], 16)
    for model, addresses in runs(program):
        print(model, len({a // BLOCK for a in addresses if start <= a < start + size}))


if __name__ == "__main__":
    if sys.argv[1:2] == ["order"] and len(sys.argv) == 5:
        order(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1:2] == ["blocks"] and len(sys.argv) == 3:
        blocks(sys.argv[2])
    else:
        sys.exit(__doc__)
