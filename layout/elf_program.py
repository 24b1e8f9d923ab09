"""A static x86-64 ELF program as the start-up layout reads it: its
functions and data, from its symbols; its sections, from readelf and from
lld's map of it; the resolvers of its IRELATIVE relocations; and, where it
was linked with --emit-relocs, the data that its code refers to."""
import bisect
import collections
import re
import subprocess

# nm's kinds of code symbols, and of data symbols.
CODE = "tTWi"
DATA = "dDbBrRvV"
# An input section of lld's map: where it lies, its alignment, and the
# file and the section of the file that it comes from.
InputSection = collections.namedtuple("InputSection", "start end alignment file name")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def symbols(path):
    """(address, size, kind, name) of each symbol that the program at PATH
    defines, as nm gives it; a size of 0 where it has none."""
    for line in run("nm", "-S", "--defined-only", path).splitlines():
        # ADDRESS [SIZE] KIND NAME
        parts = line.split()
        yield int(parts[0], 16), int(parts[1], 16) if len(parts) == 4 else 0, parts[-2], parts[-1]


def code_symbols(defined):
    """(address, size, name) of each code symbol among DEFINED, from
    symbols."""
    return [(address, size, name) for address, size, kind, name in defined if kind in CODE]


def data_symbols(defined):
    """(start, end, name) of each data symbol among DEFINED, from symbols,
    that has a size, by address."""
    return sorted((address, address + size, name) for address, size, kind, name in defined
                  if kind in DATA and size)


def code_references(relocations):
    """What each relocation of the program's code refers to, by the address
    of the field that it applies to: (relative, target), where relative
    says that the field is relative to the end of the instruction less the
    field's offset. RELOCATIONS is readelf -rW's text; the code has
    relocations only where the program was linked with --emit-relocs."""
    found, section = {}, None
    for line in relocations.splitlines():
        heading = re.match(r"Relocation section '(\S+)'", line)
        section = heading[1] if heading else section
        # OFFSET INFO TYPE VALUE NAME +|- ADDEND; an IFUNC's value is shown
        # as its name.
        field = line.split()
        if section == ".rela.text" and len(field) == 7 and field[5] in "+-" and "(" not in field[3]:
            addend = int(field[6], 16) * (1 if field[5] == "+" else -1)
            found[int(field[0], 16)] = (bool(re.search(r"PC|PLT|GOT", field[2])), int(field[3], 16) + addend)
    return found


def functions_of(code):
    """(start, end, names) of each function of CODE, from code_symbols, by
    address, its names those with a size first, each sorted."""
    by_address = {}
    for address, size, name in code:
        size_and_names = by_address.setdefault(address, [0, [], []])
        size_and_names[0] = max(size_and_names[0], size)
        # Names with a size first: one without may be a marker that the
        # linker defines, such as __preinit_array_end.
        size_and_names[1 if size else 2].append(name)
    # A function without a size (the start files' have none) ends where
    # the next begins; a name without a size inside a function is one of
    # its labels.
    found = []
    for start, following in zip(sorted(by_address), sorted(by_address)[1:] + [None]):
        size, sized, unsized = by_address[start]
        if not found or start >= found[-1][1]:
            found.append((start, start + size if size else following or start + 1, sorted(sized) + sorted(unsized)))
    return found


def irelative_resolvers(relocations):
    """The addresses of the resolvers of the IRELATIVE relocations in
    RELOCATIONS, readelf -rW's text."""
    # OFFSET INFO TYPE VALUE: a static program's are among its dynamic
    # relocations (lld's .rela.dyn), with or without --emit-relocs.
    return {int(line.split()[3], 16) for line in relocations.splitlines() if "R_X86_64_IRELATIV" in line}


class Program:
    """The functions of a static x86-64 ELF program, by index in address
    order: where each starts and ends, and its name; its data, by address;
    and what its code refers to (code_references)."""

    def __init__(self, path):
        self.path = path
        defined = list(symbols(path))
        self.data = data_symbols(defined)
        self.data_starts = [start for start, _, _ in self.data]
        relocations = run("readelf", "-rW", path)
        self.refers = code_references(relocations)
        self.resolvers = irelative_resolvers(relocations)
        functions = functions_of(code_symbols(defined))
        self.starts = [start for start, _, _ in functions]
        self.ends = [end for _, end, _ in functions]
        # One name a function, the same whatever the order of nm's lines.
        self.names = [names[0] for _, _, names in functions]
        self.index = {name: i for i, (_, _, names) in enumerate(functions) for name in names}

    def indices(self, names):
        """The indices of those of NAMES that are functions of the
        program."""
        return [self.index[name] for name in names if name in self.index]

    def function_at(self, address):
        """The index of the function that holds ADDRESS, or None."""
        i = bisect.bisect_right(self.starts, address) - 1
        return i if i >= 0 and address < self.ends[i] else None

    def data_at(self, address):
        """The name of the data symbol that holds ADDRESS, or None."""
        i = bisect.bisect_right(self.data_starts, address) - 1
        return self.data[i][2] if i >= 0 and address < self.data[i][1] else None

    def candidates(self):
        """For each resolver of an IRELATIVE relocation, by index, the
        functions that it may pick: those whose address it takes."""
        found = {}
        for i in sorted({self.function_at(resolver) for resolver in self.resolvers}):
            code = run("objdump", "-d", "--no-show-raw-insn", f"--start-address={self.starts[i]:#x}",
                       f"--stop-address={self.ends[i]:#x}", self.path)
            # lea 0x...(%rip),%rax        # 245a40 <__strlen_avx2>
            targets = {self.function_at(int(target, 16)) for target in re.findall(r"lea .*# ([0-9a-f]+) <", code)}
            found[i] = sorted(targets - {None, i})
        return found


def input_sections(map_path, outputs):
    """The input sections of the output sections OUTPUTS (None: of every
    one) in lld's map, by address."""
    found, in_outputs = [], False
    for line in open(map_path):
        # VMA, LMA, size, alignment; then an output section one blank on,
        # an input section (FILE:(SECTION)) further in, or a symbol.
        field = re.match(r"\s*([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+(\d+)( +)(\S.*)", line)
        if not field:
            continue
        if len(field[4]) == 1:
            in_outputs = outputs is None or field[5] in outputs
        elif in_outputs and ":(" in field[5]:
            start = int(field[1], 16)
            file, name = field[5].rsplit(":(", 1)
            found.append(InputSection(start, start + int(field[2], 16), int(field[3]), file, name[:-1]))
    return sorted(found)


def sections_holding(program, sections):
    """A function that gives, for a function of PROGRAM, by index, the
    input section among SECTIONS (from input_sections) that holds it, or
    None."""
    starts = [section.start for section in sections]

    def section_of(function):
        i = bisect.bisect_right(starts, program.starts[function]) - 1
        return sections[i] if i >= 0 and program.starts[function] < sections[i].end else None
    return section_of


def output_sections(program_path):
    """The address, size and alignment of each section of a program, by
    name."""
    found = {}
    for line in run("readelf", "-SW", program_path).splitlines():
        # [Nr] Name Type Address Off Size ES Flg Lk Inf Al
        field = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s.*\s(\d+)$", line)
        if field:
            found[field[1]] = (int(field[2], 16), int(field[3], 16), int(field[4]))
    return found
