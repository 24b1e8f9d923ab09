"""The order in which lld lays out the release build's code: what a run
executes lies together, so that start-up faults in few 64 KiB blocks.

    python3 layout/startup_order.py order PROGRAM ORDER
        writes ORDER, lld's --symbol-ordering-file, for PROGRAM: the
        release linked without it, with its symbols and --emit-relocs.
    python3 layout/startup_order.py blocks PROGRAM
        prints "MODEL BLOCKS", a line for each model: in how many 64 KiB
        blocks lies the code that a run of PROGRAM executes.

What a run executes depends on the CPU, since glibc picks its string
functions by the CPU's features. So the runs are traced under qemu-x86_64
as each of MODELS, whatever the host, in each of ENVIRONMENTS, never in
the caller's. The order names each function that a traced run enters, in
the order of first entry. Then it names each function that the code of
those functions refers to. That second part holds what native runs
execute but emulated ones miss: the string functions that a resolver
picks on CPUs that qemu does not emulate, the set-up of the vDSO, and the
reading of GLIBC_TUNABLES.
"""
import bisect
import re
import subprocess
import sys
import tempfile

# Intel at x86-64 levels 3 and 2, AMD at levels 3 and 2, Hygon, and an
# AMD-like CPU at level 1.
MODELS = ["Haswell-v2", "Nehalem-v1", "EPYC-Rome-v1", "Opteron_G4-v1", "Dhyana-v1", "qemu64"]
# An empty environment, and one like a user's: glibc looks for some
# variables at start, and compares the names it finds with others.
ENVIRONMENTS = [{}, {"HOME": "/root", "LANG": "C.UTF-8", "LC_ALL": "C", "PATH": "/usr/bin:/bin"}]
BLOCK = 65536


def read(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def executed(program, model, environment):
    """The addresses at which qemu translated code of PROGRAM in a run
    under MODEL, in the order in which it ran them first."""
    with tempfile.NamedTemporaryFile(mode="r") as log:
        subprocess.run(["qemu-x86_64", "-cpu", model, "-d", "in_asm", "-D", log.name, program],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment, check=True)
        return [int(address, 16) for address in re.findall(r"^0x([0-9a-f]+):", log.read(), re.M)]


def runs(program):
    """The addresses that the runs under each model execute, by model."""
    for model in MODELS:
        yield model, [a for environment in ENVIRONMENTS for a in executed(program, model, environment)]


class Functions:
    """The functions of PROGRAM's symbol table, found by address."""

    def __init__(self, program):
        # ADDRESS [SIZE] TYPE NAME, a line each. A function without a size
        # (those of crtbegin.o, say) runs to the next symbol.
        self.found = {}
        for line in read("nm", "--defined-only", "-S", program).splitlines():
            *numbers, kind, name = line.split()
            start = int(numbers[0], 16)
            if kind in "tTWi" and self.found.get(start, (None,))[0] is None:
                self.found[start] = (start + int(numbers[1], 16) if len(numbers) == 2 else None, name)
        self.starts = sorted(self.found)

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
    for line in text.splitlines():
        fields = re.match(r"([0-9a-f]+) +[0-9a-f]+ +(R_X86_64_\w+) +([0-9a-f]+) +\S+ ([+-]) ([0-9a-f]+)$", line)
        if not fields:
            continue
        offset, kind, value, sign, addend = fields.groups()
        target = int(value, 16) + int(sign + addend, 16)
        if kind in ("R_X86_64_PC32", "R_X86_64_PLT32"):
            target += 4  # the field ends the instruction
        source, referred = functions.at(int(offset, 16)), functions.at(target)
        if source and referred:
            refers.setdefault(source, {})[referred] = None
    return refers


def order(program, path):
    functions = Functions(program)
    entered = {}
    for _, addresses in runs(program):
        for address in addresses:
            entered.setdefault(functions.at(address), None)
    entered.pop(None, None)
    if not entered:
        sys.exit(f"startup_order.py: no run of {program} entered a function of its symbol table")
    referred = {}
    refers = references(program, functions)
    for name in entered:
        referred.update(dict.fromkeys(refers.get(name, ())))
    with open(path, "w") as out:
        out.writelines(f"{name}\n" for name in {**entered, **referred})


def blocks(program):
    # The program's code: its loaded, executable segment.
    segment = re.search(r"^ *LOAD +\S+ +(0x[0-9a-f]+) +\S+ +\S+ +(0x[0-9a-f]+) R E ",
                        read("readelf", "-lW", program), re.M)
    start, size = int(segment[1], 16), int(segment[2], 16)
    for model, addresses in runs(program):
        print(model, len({a // BLOCK for a in addresses if start <= a < start + size}))


if __name__ == "__main__":
    if sys.argv[1:2] == ["order"] and len(sys.argv) == 4:
        order(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ["blocks"] and len(sys.argv) == 3:
        blocks(sys.argv[2])
    else:
        sys.exit(__doc__)
