"""The release build's start-up layout: what a run executes, laid out
together where the program's code begins, so that start-up faults in a
few blocks of the program rather than pages all over it.

    python3 layout/startup_layout.py order PROGRAM MAP ORDER SCRIPT
        writes ORDER, lld's --symbol-ordering-file, and SCRIPT, its linker
        script, for the program that is PROGRAM unordered (with symbols
        and --emit-relocs; MAP is lld's map of it).
    python3 layout/startup_layout.py models
        prints the CPU models under which it runs a program.
    python3 layout/startup_layout.py check PROGRAM ORDER MAP [EXECUTED...]
        checks PROGRAM, built with ORDER (with symbols; MAP is lld's map
        of it): that what every resolver may pick lies in the layout, and
        what a run executes under each model lies in it, in no more
        blocks than its bound, and in a user's environment too, in
        blocks that it counts and holds to the bound for
        HELD_IN_USER_ENVIRONMENT; and that what a native run executed, as
        each EXECUTED lists it (an address a line, from
        layout/executed.py), lies in it too, in blocks that it counts
        beside the bound. A run's bound is the goal, MOST_BLOCKS, or,
        where the input sections that hold its code (lld moves whole
        sections) fill more blocks laid back to back, that many. Prints a
        line a finding, "ok: ..." or "outside: ...", and exits 1 on any
        of the latter.

What a run executes depends on the CPU: glibc picks its string functions
and reads the cache sizes by the CPU's vendor and features. So the program
is run under qemu-x86_64 as each model of MODELS, which answers CPUID as
that model does, less the features that qemu cannot emulate, whatever the
host; every instruction run is logged. Each model runs in an empty
environment, and again in a user's (USER_ENVIRONMENT), where glibc calls
more of its string functions.

The linker script starts a 64 KiB block where the head's code begins to
be executed, as near as its alignment allows: the head is the section of
what every model runs with the most unexecuted code before that, which
then lies in the block before. Then come _init, _fini and the stubs
through which the program calls the string functions, then .text, which
the order lays out. It also puts .got.plt, into which
start-up writes the addresses of those functions, before .data.rel.ro, on
the page that start-up writes first. The order then holds, each group
once:
  1. the functions that every model runs, in the order of first entry;
  2. the vDSO's set-up, which a native run executes (VDSO_SETUP);
  3. each model's own, model by model; then what runs only in a user's
     environment, but for the resolvers' picks;
  4. what runs only as glibc reads its tunable (TUNABLE_READING), and the
     other functions that the resolvers of the string functions that a
     run calls, in either environment, may pick (AVX2, AVX-512, RTM...:
     FAMILIES first), as many as fit before the next group leaves
     MOST_BLOCKS blocks, the goal;
  5. the executed functions of the input section with the most unexecuted
     code after them: lld moves whole sections, and that rest then lies
     past everything that a run executes;
  6. the rest of 4, and every other function that a resolver may pick;
  7. after DATA_HEADING, the data that the executed instructions refer
     to, in the order of first reference.
Nothing in it comes from the host's CPU; it does depend on the version of
qemu, whose models and vDSO change.
"""
import bisect
import re
import shutil
import subprocess
import sys
import tempfile

# Intel at x86-64 levels 3 and 2; AMD at levels 3 and 2 (Bulldozer: AVX
# but not AVX2), and an AMD-like CPU at level 1 (qemu64); Hygon.
MODELS = ["Haswell-v2", "Nehalem-v1", "EPYC-Rome-v1", "Opteron_G4-v1", "Dhyana-v1", "qemu64"]
# On a fault in a cached file, Linux maps the aligned 64 KiB block around
# the page; the code of a run should fit in this many of them.
FAULT_AROUND = 65536
PAGE = 4096
# The goal of the order: the code that every model runs in this many
# blocks, as on Debian 12 and 13. check holds a run to it, or to more
# where its sections need more, as glibc grows.
MOST_BLOCKS = 3
# What a native run executes that no emulated one shows: qemu-user before
# 8.1 gives a program no vDSO, which glibc sets up at start; and glibc's
# reading of the glibc.cpu.hwcaps tunable, with which tools/levels.sh
# takes a CPU down a level.
VDSO_SETUP = ["_dl_new_object", "__calloc", "_dl_setup_hash", "_dl_add_to_namespace_list", "___pthread_mutex_lock",
        "___pthread_mutex_unlock", "__pthread_mutex_unlock_usercnt", "_dl_lookup_symbol_x", "do_lookup_x",
        "check_match"]
TUNABLE_READING = ["__minimal_malloc", "_dl_tunable_set_hwcaps"]
# A user's environment holds a variable whose first letter is that of
# one that start-up looks for (LD_LIBRARY_PATH...): LANG, LOGNAME, LC_ALL.
# glibc 2.41's getenv then calls strncmp.
USER_ENVIRONMENT = {"LC_ALL": "C"}
# The models of AVX2 CPUs, the commonest, whose runs in a user's
# environment are held to their bound too; the older CPUs' are counted.
HELD_IN_USER_ENVIRONMENT = ["Haswell-v2", "EPYC-Rome-v1", "Dhyana-v1"]
# The output section of the head, and the linker script.
HEAD = ".text.head"
SCRIPT = """\
/* Written by layout/startup_layout.py, which says why. */
SECTIONS
{{
  {head} ALIGN(. + {to_block}, {block:#x}) - {to_block} : {{ . = . + {padding}; {pattern} }}
  .init : {{ KEEP (*(SORT_NONE(.init))) }}
  .fini : {{ KEEP (*(SORT_NONE(.fini))) }}
  .iplt : {{ *(.iplt) }}
}}
INSERT BEFORE .text;
SECTIONS
{{
  .got : {{ *(.got) }}
  .got.plt : {{ *(.got.plt) }}
}}
INSERT BEFORE .data.rel.ro;
"""
# Where the order's data begin.
DATA_HEADING = "# data that the code run refers to, in the order of first reference"
# glibc's sections of the string functions, the commonest CPUs' first, for
# those that no model runs in an empty environment: AVX2 is on nearly
# every x86-64 CPU of the last ten years, AVX-512 on every recent server
# (EVEX on Intel's, and on AMD's memcpy's and memset's own), RTM (TSX)
# only on older Intel CPUs whose microcode has not turned it off.
FAMILIES = [".text.avx", ".text.evex", ".text.evex512", ".text.avx512", ".text.avx.rtm", ".text.evex.rtm"]
# Picked only on Xeon Phi, whose last models came out in 2017: after all
# the others.
XEON_PHI_ONLY = "_no_vzeroupper"


# qemu-x86_64, found on the caller's PATH, not on the runs' own.
QEMU = shutil.which("qemu-x86_64") or "qemu-x86_64"


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


class Program:
    """The functions and data of a static x86-64 ELF program, from its
    symbols, and the data that each relocation of its code refers to, where
    it was linked with --emit-relocs."""

    def __init__(self, path):
        self.path = path
        code, data, self.address = {}, [], {}
        for line in run("nm", "-S", "--defined-only", path).splitlines():
            parts = line.split()
            address = int(parts[0], 16)
            self.address[parts[-1]] = address
            size = int(parts[1], 16) if len(parts) == 4 else 0
            if parts[-2] in "tTWi":
                code.setdefault(address, [0, [], []])
                code[address][0] = max(code[address][0], size)
                # Names with a size first: one without may be a marker
                # that the linker defines, such as __preinit_array_end.
                code[address][1 if size else 2].append(parts[-1])
            elif parts[-2] in "dDbBrRvV" and size:
                data.append((address, address + size, parts[-1]))
        # A function without a size (the start files' have none) ends where
        # the next begins; a name without a size inside a function is one
        # of its labels.
        self.starts, self.ends, names = [], [], []
        for start, following in zip(sorted(code), sorted(code)[1:] + [None]):
            size, sized, unsized = code[start]
            if self.starts and start < self.ends[-1]:
                continue
            self.starts.append(start)
            self.ends.append(start + size if size else following or start + 1)
            names.append(sorted(sized) + sorted(unsized))
        # One name a function, the same whatever the order of nm's lines.
        self.names = [labels[0] for labels in names]
        self.index = {name: i for i, labels in enumerate(names) for name in labels}
        data.sort()
        self.data_starts = [start for start, _, _ in data]
        self.data = data
        # What each relocation in the code refers to, by where it applies:
        # an address, or one relative to the end of the instruction, less
        # the field's offset (whether it is, and the address).
        # And the resolvers of the IRELATIVE relocations, by address.
        self.refers, self.resolvers = {}, set()
        section = None
        for line in run("readelf", "-rW", path).splitlines():
            heading = re.match(r"Relocation section '(\S+)'", line)
            section = heading[1] if heading else section
            field = line.split()
            if "R_X86_64_IRELATIV" in line:
                self.resolvers.add(int(field[3], 16))
            # OFFSET INFO TYPE VALUE NAME +|- ADDEND; an IFUNC's value is
            # shown as its name.
            if section == ".rela.text" and len(field) == 7 and field[5] in "+-" and "(" not in field[3]:
                addend = int(field[6], 16) * (1 if field[5] == "+" else -1)
                relative = bool(re.search(r"PC|PLT|GOT", field[2]))
                self.refers[int(field[0], 16)] = (relative, int(field[3], 16) + addend)

    def function_at(self, address):
        """The index of the function that holds ADDRESS, or None."""
        i = bisect.bisect_right(self.starts, address) - 1
        return i if i >= 0 and address < self.ends[i] else None

    def data_at(self, address):
        """The name of the data symbol that holds ADDRESS, or None."""
        i = bisect.bisect_right(self.data_starts, address) - 1
        return self.data[i][2] if i >= 0 and address < self.data[i][1] else None

    def executed(self, model, environment=None):
        """The functions that a run under MODEL executes, by index, in the
        order of first entry; and the data that the instructions it
        executes refer to, by name, in the order of first reference."""
        with tempfile.NamedTemporaryFile(mode="r") as log:
            # Never in the caller's environment: its GLIBC_TUNABLES, say,
            # would change what glibc runs.
            subprocess.run([QEMU, "-cpu", model, "-d", "in_asm", "-D", log.name, self.path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                           env=environment or {})
            # Each piece of code, logged as it is first translated and run,
            # an instruction a line with its bytes:
            # 0x00250254:  48 8d 3d 25 03 00 00     leaq     0x325(%rip), %rdi
            functions, data = {}, {}
            for line in log:
                instruction = re.match(r"0x([0-9a-f]+):  ((?:[0-9a-f]{2} )+)", line)
                if not instruction:
                    continue
                address = int(instruction[1], 16)
                end = address + len(instruction[2]) // 3
                functions.setdefault(self.function_at(address), None)
                for field in range(address + 1, end):
                    if field in self.refers:
                        relative, target = self.refers[field]
                        data.setdefault(self.data_at(target + (end - field if relative else 0)), None)
        functions.pop(None, None)
        data.pop(None, None)
        if not functions:
            sys.exit(f"startup_layout.py: {QEMU} logged no instruction with its bytes")
        return list(functions), list(data)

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


def input_sections(map_path, outputs=(".text",)):
    """(start, end, alignment, name) of each input section of the output
    sections OUTPUTS in lld's map."""
    found, in_text = [], False
    for line in open(map_path):
        # VMA, LMA, size, alignment; then an output section one blank on,
        # an input section (FILE:(SECTION)) further in, or a symbol.
        field = re.match(r"\s*([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+(\d+)( +)(\S.*)", line)
        if not field:
            continue
        if len(field[4]) == 1:
            in_text = field[5] in outputs
        elif in_text and ":(" in field[5]:
            start = int(field[1], 16)
            found.append((start, start + int(field[2], 16), int(field[3]), field[5]))
    return sorted(found)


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


def pattern(section):
    """The linker script's pattern for an input section of lld's map:
    DIR/FILE:(SECTION) or DIR/ARCHIVE(MEMBER):(SECTION)."""
    file, name = section.rsplit(":(", 1)
    member = re.fullmatch(r"(.*)\((.*)\)", file)
    file = f"{member[1].rsplit('/', 1)[-1]}:{member[2]}" if member else file.rsplit("/", 1)[-1]
    return f"*/{file}({name.rstrip(')')})"


def sections_holding(program, sections):
    """A function that gives, for a function of PROGRAM, by index, the
    input section among SECTIONS (sorted, from input_sections) that holds
    it, or None."""
    starts = [section[0] for section in sections]

    def section_of(function):
        i = bisect.bisect_right(starts, program.starts[function]) - 1
        return sections[i] if i >= 0 and program.starts[function] < sections[i][1] else None
    return section_of


def align(address, alignment):
    return -(-address // alignment) * alignment


def order(program_path, map_path, order_path, script_path):
    program = Program(program_path)
    runs, user_runs, data = [], [], {}
    for model in MODELS:
        for environment, found in (({}, runs), (USER_ENVIRONMENT, user_runs)):
            functions, touched = program.executed(model, environment)
            found.append(functions)
            data.update(dict.fromkeys(touched))
    section_of = sections_holding(program, input_sections(map_path))

    def family(function):
        return section_of(function)[3].split(":(")[-1].rstrip(")")

    # What lies outside .text, the linker script places.
    runs, user_runs = ([[function for function in functions if section_of(function)] for functions in each]
                       for each in (runs, user_runs))
    executed = list(dict.fromkeys(function for each in runs for function in each))
    # What runs only in a user's environment: the resolvers' picks among
    # it go with the other CPUs' picks below, the rest with what every
    # model runs.
    candidates = program.candidates()
    picks = {function for each in candidates.values() for function in each}
    in_user_environment = [function for function in dict.fromkeys(function for each in user_runs for function in each)
                           if function not in executed]
    user_common = [function for function in in_user_environment if function not in picks]
    vdso_setup, tunable_reading = ([program.index[name] for name in names if name in program.index]
                                   for names in (VDSO_SETUP, TUNABLE_READING))
    first_executed, last_end = {}, {}
    for function in executed + in_user_environment + vdso_setup + tunable_reading:
        section = section_of(function)
        if section:
            first_executed[section] = min(first_executed.get(section, section[1]), program.starts[function])
    for function in executed + user_common:
        section = section_of(function)
        last_end[section] = max(last_end.get(section, 0), program.ends[function])
    # The head: of the sections of what every model runs, the one with the
    # most unexecuted code before its first executed function, as far as
    # its alignment lets it start before a block: that much, its lead,
    # lies in the block before.
    every = [function for function in runs[0] if all(function in each for each in runs[1:])]

    def lead_of(section):
        return (first_executed[section] - section[0]) // section[2] * section[2]

    head = max(dict.fromkeys(map(section_of, every)), key=lambda section: (lead_of(section), section[0]))
    lead = lead_of(head)
    # The section with the most code after the last executed function in
    # it goes after every other executed one: the tail.
    tail_section = max((section for section in last_end if section != head),
                       key=lambda section: (section[1] - last_end[section], section[0]))
    tail = [function for function in executed + user_common if section_of(function) == tail_section]

    # Where .text starts, counted from the block that the head's lead
    # ends: the rest of the head, then _init, _fini and the stubs.
    offset = head[1] - head[0] - lead
    outputs = output_sections(program_path)
    for name in (".init", ".fini", ".iplt"):
        if name in outputs:
            offset = align(offset, outputs[name][2]) + outputs[name][1]
    text_offset = align(offset, outputs[".text"][2])

    def end_of(functions, last):
        """Where LAST ends, counted from that block, when lld lays out the
        sections of FUNCTIONS in their order in .text."""
        offset, at = text_offset, {}
        for section in dict.fromkeys(map(section_of, functions + [last])):
            if section != head:
                start, end, alignment, _ = section
                at[section] = offset = align(offset, alignment)
                offset += end - start
        return at[section_of(last)] + program.ends[last] - section_of(last)[0]

    placed, groups = set(tail), []

    def group(heading, functions):
        functions = [function for function in dict.fromkeys(functions) if function not in placed]
        placed.update(functions)
        groups.append((heading, functions))

    group("executed under every model", every)
    group("executed natively: the vDSO's set-up", vdso_setup)
    for model, functions in zip(MODELS, runs):
        group(f"executed under {model}", functions)
    group("executed in a user's environment", user_common)
    # Then what runs only as glibc reads the tunable, and what a resolver
    # of a function that a run calls, in either environment, may pick on
    # CPUs that no model stands for or in a user's environment, their
    # commonest first: each before the tail section as long as the tail's
    # executed code stays in the first MOST_BLOCKS blocks, else after it.
    called = set(executed + in_user_environment)
    picks_of_called = [function for each in candidates.values() if set(each) & called for function in each]
    rank = {name: i for i, name in enumerate(FAMILIES)}
    picks_of_called.sort(key=lambda function: (XEON_PHI_ONLY in program.names[function],
                                               rank.get(family(function), len(rank)), family(function),
                                               program.starts[function]))
    laid_out = [function for _, functions in groups for function in functions]
    tail_last = max(tail, key=lambda function: program.ends[function])
    before, after = [], []
    for function in tunable_reading + picks_of_called:
        if function not in placed and function not in before + after:
            fits = end_of(laid_out + before + [function] + tail, tail_last) <= MOST_BLOCKS * FAULT_AROUND
            (before if fits else after).append(function)
    heading = "run only as glibc reads glibc.cpu.hwcaps, or picked in a user's environment or on other CPUs"
    group(heading, before)
    groups.append(("executed, the rest of their section unexecuted", tail))
    group(heading + ": past the tail", after)
    group("picked by the other resolvers", sorted(picks, key=lambda function: program.starts[function]))

    with open(order_path, "w") as out:
        for heading, functions in groups:
            out.write(f"# {heading}\n")
            for function in functions:
                out.write(program.names[function] + "\n")
        # The data, each in its own section, go at the start of theirs.
        out.write(DATA_HEADING + "\n")
        for name in data:
            out.write(name + "\n")
    with open(script_path, "w") as out:
        # The head's output section starts a page, so that no page holds
        # both code and the read-only data before it: padded to one.
        padding = -lead % PAGE
        out.write(SCRIPT.format(head=HEAD, to_block=lead + padding, padding=padding, block=FAULT_AROUND,
                                pattern=pattern(head[3])))


def check(program_path, order_path, map_path, *executed_files):
    program = Program(program_path)
    section_of = sections_holding(program, input_sections(map_path, (HEAD, ".init", ".fini", ".iplt", ".text")))
    lines = open(order_path).read().split(DATA_HEADING)[0].splitlines()
    names = [line for line in lines if line and not line.startswith("#")]
    ordered = [program.index[name] for name in names if name in program.index]
    # The laid-out part: from the code that the linker script puts before
    # .text to the end of the last ordered function.
    outputs = output_sections(program_path)
    low = min(outputs[name][0] for name in (HEAD, ".init", ".fini", ".iplt", ".text") if name in outputs)
    high = max(program.ends[function] for function in ordered)

    def report(inside, what, functions):
        nonlocal failed
        failed |= not inside
        listed = " ".join(program.names[function] for function in functions[:8])
        print(f"{'ok' if inside else 'outside'}: {what}{': ' + listed if listed else ''}")

    print(f"ok: the layout is {low:#x}-{high:#x}")
    unknown = [name for name in names if name not in program.index]
    print(f"{'outside' if unknown else 'ok'}: every name in the order is a function of the program"
          f"{': ' + ' '.join(unknown[:8]) if unknown else ''}")
    failed = bool(unknown)
    head_start, head_size, _ = outputs.get(HEAD, (0, 0, 0))
    report(any(head_start <= start < head_start + head_size for start in program.starts),
           f"the head ({HEAD}) holds code", [])
    outside = [function for picks in program.candidates().values() for function in picks
               if not low <= program.starts[function] < high]
    report(not outside, "every function that a resolver may pick lies in the layout", outside)

    def blocks(functions):
        return len({address // FAULT_AROUND for function in functions
                    for address in (program.starts[function], program.ends[function] - 1)})

    def bound(functions):
        held = set(map(section_of, functions)) - {None}
        return max(MOST_BLOCKS, -(-sum(end - start for start, end, _, _ in held) // FAULT_AROUND))

    setting = " ".join(f"{name}={value}" for name, value in USER_ENVIRONMENT.items())
    for model in MODELS:
        for environment, name in (({}, model), (USER_ENVIRONMENT, f"{model} with {setting}")):
            executed = program.executed(model, environment)[0]
            outside = [function for function in executed if not low <= program.starts[function] < high]
            report(not outside, f"{name}: the {len(executed)} functions that a run executes lie in it", outside)
            count, most = blocks(executed), bound(executed)
            counted = f"they lie in {count} blocks of 64 KiB, bound {most}"
            if environment and model not in HELD_IN_USER_ENVIRONMENT:
                print(f"ok: {name}: {counted}")
            else:
                report(count <= most, f"{name}: {counted}", [])
    # A native run takes this CPU's paths, which may be the few that no
    # model takes (RTM's, say): they lie in the layout, in blocks that
    # are counted but not held to the bound.
    for path in executed_files:
        functions = (program.function_at(int(line.split()[0], 16)) for line in open(path))
        executed = [function for function in functions if function is not None]
        outside = [function for function in executed if not low <= program.starts[function] < high]
        name = path.rsplit("/", 1)[-1]
        report(not outside, f"{name}: the {len(executed)} functions that a run executes lie in it, "
               f"in {blocks(executed)} blocks of 64 KiB, bound {bound(executed)}", outside)
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "order":
        order(*sys.argv[2:6])
    elif sys.argv[1] == "models":
        print(" ".join(MODELS))
    else:
        sys.exit(check(*sys.argv[2:]))
