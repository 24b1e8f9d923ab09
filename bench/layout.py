"""What a run of the release binary touches, against its start-up layout.

    python3 bench/layout.py code PROGRAM MAP EXECUTED...
        The code part of src/startup.order, from what bench/executed.py
        wrote at each x86-64 level, v4 first: the functions that every
        level runs, in the order of first entry; then those that every
        level below v4 runs, which only glibc's reading of the
        glibc.cpu.hwcaps tunable calls; then each level's own, as a group,
        those that the next level shares last. Last come the functions of
        the one input section (MAP, the linker's map) that has the most
        code after them that no level runs: a section is laid out whole,
        and at the end its unexecuted rest lies past everything that a run
        executes.
    python3 bench/layout.py data PROGRAM TRACE
        The data symbols that the run reads or writes, in the order of
        first touch: what src/startup.order lays out after the code.
    python3 bench/layout.py outside PROGRAM TRACE EXECUTED ORDER
        How many of the pages that the run executes or reads lie outside
        the layout: the span, in each section, of the symbols that ORDER
        names; and in how many blocks of fault-around the code lies.

PROGRAM is the release binary before it is stripped (the same layout);
TRACE is valgrind --tool=lackey --trace-mem=yes of a run of it; EXECUTED
is what bench/executed.py wrote for it.
"""
import bisect
import re
import subprocess
import sys

PAGE = 4096
# On a fault in a file that is cached, Linux maps the cached pages of the
# aligned block around the faulting page; 64 KiB by default.
FAULT_AROUND = 65536


def symbols(program):
    """(address, size, name, section) of every sized symbol, by address."""
    sections = []
    readelf = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True, check=True)
    for line in readelf.stdout.splitlines():
        field = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+\S+\s+([0-9a-f]+)", line)
        if field and int(field[2], 16):
            sections.append((int(field[2], 16), int(field[3], 16), field[1]))
    found = []
    nm = subprocess.run(["nm", "-nS", "--defined-only", program], capture_output=True, text=True, check=True)
    for line in nm.stdout.splitlines():
        parts = line.split()
        if len(parts) == 4:
            address, size = int(parts[0], 16), int(parts[1], 16)
            section = next((name for start, length, name in sections
                            if start <= address < start + length), None)
            found.append((address, size, parts[3], section))
    return found


def data_touched(trace, table):
    """The symbols that the trace reads or writes, in order of first touch;
    the pages that it reads or writes within the program; and of those, the
    pages where it touches a symbol."""
    starts = [entry[0] for entry in table]
    low, high = table[0][0], table[-1][0] + table[-1][1]
    order, pages, named = {}, set(), set()
    with open(trace) as lines:
        for line in lines:
            access = re.match(r"^ [LSM] ([0-9a-f]+),", line)
            if not access:
                continue
            address = int(access[1], 16)
            if not low <= address < high:
                continue
            pages.add(address // PAGE)
            i = bisect.bisect_right(starts, address) - 1
            if i >= 0 and address < table[i][0] + table[i][1]:
                order.setdefault(table[i][2], None)
                named.add(address // PAGE)
    return list(order), pages, named


def pages_of(address, size):
    return range(address // PAGE, (address + max(size, 1) - 1) // PAGE + 1)


def input_sections(map_path):
    """(start, end, name) of each input section of .text in lld's map."""
    found, in_text = [], False
    for line in open(map_path):
        # VMA, LMA, size, alignment; then an output section one blank on,
        # an input section (FILE:(SECTION)) further in, or a symbol.
        field = re.match(r"\s*([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\d+( +)(\S.*)", line)
        if not field:
            continue
        if len(field[3]) == 1:
            in_text = field[4] == ".text"
        elif in_text and ":(" in field[4]:
            start = int(field[1], 16)
            found.append((start, start + int(field[2], 16), field[4]))
    return found


def longest_tail(program, map_path, names):
    """Of the input sections that hold some of NAMES, the one with the most
    code after the last of them, and those of NAMES that it holds."""
    address = {name: (start, start + size) for start, size, name, _ in symbols(program)}
    best, best_tail = [], 0
    for start, end, _ in input_sections(map_path):
        inside = [name for name in names if name in address and start <= address[name][0] < end]
        tail = end - max((address[name][1] for name in inside), default=end)
        if tail > best_tail:
            best, best_tail = inside, tail
    return best


def code(program, map_path, executed_files):
    levels = []
    for path in executed_files:
        names = {}
        for line in open(path):
            for name in line.split():
                names.setdefault(name, None)
        levels.append(list(names))
    every = set.intersection(*map(set, levels))
    below_v4 = set.intersection(*map(set, levels[1:])) - every if len(levels) > 1 else set()
    placed = set()

    def group(heading, names):
        print(heading)
        for name in names:
            print(name)
        placed.update(names)

    last = longest_tail(program, map_path, [name for name in levels[0] if name in every])
    placed.update(last)
    group("# code: every level", [name for name in levels[0] if name in every and name not in last])
    group("# code: every level below v4, only as glibc reads glibc.cpu.hwcaps",
          [name for name in levels[1] if name in below_v4] if below_v4 else [])
    for i, names in enumerate(levels):
        own = [name for name in names if name not in placed]
        shared = set(levels[i + 1]) if i + 1 < len(levels) else set()
        group(f"# code: v{len(levels) - i} alone", [name for name in own if name not in shared] +
              [name for name in own if name in shared])
    group("# code: every level, last, before the rest of their section", last)


def main():
    if sys.argv[1] == "code":
        code(sys.argv[2], sys.argv[3], sys.argv[4:])
        return
    mode, program, trace = sys.argv[1:4]
    table = symbols(program)
    is_code = [bool(section) and "text" in section for _, _, _, section in table]
    data = [entry for entry, code in zip(table, is_code) if not code]
    touched, data_pages, named_pages = data_touched(trace, data)
    if mode == "data":
        print("\n".join(touched))
        return
    executed_file, order_file = sys.argv[4:6]
    executed = {name for line in open(executed_file) for name in line.split()}
    ordered = {line.split("#")[0].strip() for line in open(order_file)} - {""}
    code_pages = {page for (address, size, name, _), code in zip(table, is_code)
                  if code and name in executed for page in pages_of(address, size)}
    spans = {}
    for address, size, name, section in table:
        if name in ordered and section:
            start, end = spans.get(section, (address, address + size))
            spans[section] = (min(start, address), max(end, address + size))
    inside = {page for start, end in spans.values() for page in pages_of(start, end - start)}
    code_outside = sorted(code_pages - inside)
    data_outside = sorted(data_pages - code_pages - inside)
    unnamed = [page for page in data_outside if page not in named_pages]
    def listed(pages):
        return ": " + " ".join(f"{page * PAGE:#x}" for page in pages) if pages else ""

    print(f"start-up layout: {len(code_outside)} of the {len(code_pages)} pages of code that a run "
          f"executes lie outside it{listed(code_outside)}")
    blocks = {page * PAGE // FAULT_AROUND for page in code_pages}
    print(f"start-up layout: the code that a run executes lies in {len(blocks)} blocks of "
          f"{FAULT_AROUND // 1024} KiB, "
          "each mapped whole at its first fault")
    print(f"start-up layout: {len(data_outside)} of the {len(data_pages - code_pages)} pages of data "
          f"that a run reads or writes lie outside it{listed(data_outside)}; "
          f"{len(unnamed)} of those hold only data without a symbol, which no order can place")


main()
