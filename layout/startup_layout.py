"""The release build's start-up layout: what a run executes, laid out
together where the program's code begins, so that start-up faults in a
few blocks of the program rather than pages all over it.

    python3 layout/startup_layout.py order PROGRAM MAP ORDER SCRIPT [--code-only]
        writes ORDER, lld's --symbol-ordering-file, and SCRIPT, its linker
        script, for the program that is PROGRAM unordered (with symbols
        and --emit-relocs; MAP is lld's map of it); with --code-only, the
        order names no data.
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
        sections) fill more blocks laid back to back, that many. The data
        that the order names must lie in no more pages than their input
        sections fill, laid back to back from where the first begins.
        Prints a line a finding, "ok: ..." or "outside: ...", and exits 1
        on any of the latter.
    python3 layout/startup_layout.py cpuid PROGRAM
        prints "MODEL COUNT" a line for each model: the CPUID instructions
        that a run executes, each of which traps to the hypervisor in a
        virtual machine, so that their number weighs on start-up there.

What a run executes depends on the CPU: glibc picks its string functions
and reads the cache sizes by the CPU's vendor and features. So the order
traces the program's runs under qemu-x86_64 as each model of MODELS,
whatever the host, in an empty environment and again in a user's
(USER_ENVIRONMENT), where glibc calls more of its string functions; it
takes the functions of .text that each run executes, in the order of
first entry.

The head leads: of the input sections of what every model runs, the one
with the most code before the first function executed in it (by any run,
or of VDSO_SETUP or TUNABLE_READING), as far as its alignment allows: that
much, its lead, lies in the block before the 64 KiB block at which the
linker script puts the rest of the head. _init, _fini and the stubs
through which the program calls the string functions follow it, then
.text, which the order lays out. The script also puts .got.plt, into
which start-up writes the addresses of those functions, before
.data.rel.ro, on the page that start-up writes first.

The tail is the input section, other than the head, with the most
unexecuted code after the last function of it that a run executes (not
counting the resolvers' picks that run only in a user's environment): its
executed functions go after every other executed one, and that rest past them.

The order holds, each function once, in the tail's group or else in the
first that lists it:
  1. the functions that every model runs, in the order of first entry;
  2. the vDSO's set-up, which a native run executes (VDSO_SETUP);
  3. each model's own, model by model; then what runs only in a user's
     environment, but for the resolvers' picks;
  4. the tunable group: TUNABLE_READING, then every function that a
     resolver of a function that a run calls, in either environment, may
     pick, ranked by FAMILIES (XEON_PHI_ONLY last), each that fits: with it
     laid out after what comes before, and the tail after it, the tail's
     executed code still ends within the goal, MOST_BLOCKS blocks from
     the block at which the head's lead ends, lld laying out whole input
     sections, each at its alignment, where their first function comes;
  5. the tail's executed functions;
  6. the rest of the tunable group;
  7. every other function that a resolver may pick, by address;
  8. after DATA_HEADING, the data that the executed instructions refer to
     (through the relocations of the code), in the order of first
     reference: lld puts them first in their output sections, where
     start-up then touches fewer pages.
Nothing in it comes from the host's CPU; it does depend on the version of
qemu, whose models and vDSO change.
"""
import re
import sys

from elf_program import Program, input_sections, output_sections, sections_holding
from qemu_runs import cpuid_count, executed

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
# The output section of the head; those that the linker script puts
# between it and .text; and the laid-out code, all of them.
HEAD = ".text.head"
BEFORE_TEXT = (".init", ".fini", ".iplt")
LAID_OUT = (HEAD, *BEFORE_TEXT, ".text")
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
# glibc's sections of the string functions, the commonest CPUs' first, for
# those that no model runs in an empty environment: AVX2 is on nearly
# every x86-64 CPU of the last ten years, AVX-512 on every recent server
# (EVEX on Intel's, and on AMD's memcpy's and memset's own), RTM (TSX)
# only on older Intel CPUs whose microcode has not turned it off.
FAMILIES = [".text.avx", ".text.evex", ".text.evex512", ".text.avx512", ".text.avx.rtm", ".text.evex.rtm"]
# Picked only on Xeon Phi, whose last models came out in 2017: after all
# the others.
XEON_PHI_ONLY = "_no_vzeroupper"
# Where the order's data begin; and the option of order that leaves them
# out, for the benchmark.
DATA_HEADING = "# data that the code run refers to, in the order of first reference"
CODE_ONLY = "--code-only"
# The heading of the tunable group.
TUNABLE_GROUP_HEADING = "run only as glibc reads glibc.cpu.hwcaps, or picked in a user's environment or on other CPUs"


def unique(functions):
    """FUNCTIONS, each where it first comes."""
    return list(dict.fromkeys(functions))


def align(address, alignment):
    return -(-address // alignment) * alignment


def trace(program, section_of):
    """What each model's run executes of .text, by index in the order of
    first entry: the runs in an empty environment, and those in a user's,
    model by model; and the data that any run refers to, by name, in the
    order of first reference."""
    runs, user_runs, data = [], [], []
    for model in MODELS:
        for environment, found in (({}, runs), (USER_ENVIRONMENT, user_runs)):
            functions, referred = executed(program, model, environment)
            found.append([function for function in functions if section_of(function)])
            data += referred
    return runs, user_runs, unique(data)


def choose_head(program, section_of, every, functions):
    """The head: of the sections of EVERY, what every model runs, the one
    with the most code before the first of FUNCTIONS in it, as far as its
    alignment lets it start before a block; and that much, its lead."""
    first = {}
    for function in functions:
        section = section_of(function)
        if section:
            first[section] = min(first.get(section, section.end), program.starts[function])

    def lead_of(section):
        return (first[section] - section.start) // section.alignment * section.alignment

    head = max(unique(map(section_of, every)), key=lambda section: (lead_of(section), section.start))
    return head, lead_of(head)


def choose_tail(program, section_of, head, functions):
    """The tail: those of FUNCTIONS that lie in the section, other than the
    head, with the most code after the last of them in it."""
    last_end = {}
    for function in functions:
        section = section_of(function)
        last_end[section] = max(last_end.get(section, 0), program.ends[function])
    tail = max((section for section in last_end if section != head),
               key=lambda section: (section.end - last_end[section], section.start))
    return [function for function in functions if section_of(function) == tail]


def text_start(program_path, head, lead):
    """Where .text starts, counted from the block at which the head's lead
    ends: after the rest of the head, then _init, _fini and the stubs."""
    start = head.end - head.start - lead
    outputs = output_sections(program_path)
    for name in BEFORE_TEXT:
        if name in outputs:
            start = align(start, outputs[name][2]) + outputs[name][1]
    return align(start, outputs[".text"][2])


def fit(program, section_of, head, start, tail):
    """A function that tells whether, with the sections of the functions
    that it is given laid out in .text from START (as text_start counts),
    and then the tail's, the tail's executed code ends in the goal,
    MOST_BLOCKS blocks."""
    last = max(tail, key=lambda function: program.ends[function])

    def fits(functions):
        offset, at = start, {}
        for section in unique(map(section_of, functions + tail)):
            if section != head:
                at[section] = offset = align(offset, section.alignment)
                offset += section.end - section.start
        return at[section_of(last)] + program.ends[last] - section_of(last).start <= MOST_BLOCKS * FAULT_AROUND
    return fits


def picks_of_called(program, section_of, candidates, called):
    """The functions that the resolvers of CALLED may pick, the commonest
    CPUs' first."""
    rank = {name: i for i, name in enumerate(FAMILIES)}
    picks = [function for each in candidates.values() if set(each) & called for function in each]
    return sorted(picks, key=lambda function: (XEON_PHI_ONLY in program.names[function],
                                               rank.get(section_of(function).name, len(rank)),
                                               section_of(function).name, program.starts[function]))


def place(functions, placed):
    """FUNCTIONS, each once, but for those in PLACED, to which it adds
    them."""
    functions = [function for function in unique(functions) if function not in placed]
    placed.update(functions)
    return functions


def group(executed_groups, tunable_group, tail, fits, other_picks):
    """The order's groups, (heading, functions), each function in the first
    that lists it: EXECUTED_GROUPS, the tunable group that fits, the tail,
    the rest of the tunable group and OTHER_PICKS."""
    placed = set(tail)
    groups = [(heading, place(functions, placed)) for heading, functions in executed_groups]
    laid_out = [function for _, functions in groups for function in functions]
    before, after = [], []
    for function in tunable_group:
        if function not in placed and function not in before + after:
            (before if fits(laid_out + before + [function]) else after).append(function)
    return groups + [(TUNABLE_GROUP_HEADING, place(before, placed)),
                     ("executed, the rest of their section unexecuted", tail),
                     (TUNABLE_GROUP_HEADING + ": past the tail", place(after, placed)),
                     ("picked by the other resolvers", place(other_picks, placed))]


def pattern(section):
    """The linker script's pattern for an input section of lld's map, of
    DIR/FILE or DIR/ARCHIVE(MEMBER)."""
    member = re.fullmatch(r"(.*)\((.*)\)", section.file)
    file = f"{member[1].rsplit('/', 1)[-1]}:{member[2]}" if member else section.file.rsplit("/", 1)[-1]
    return f"*/{file}({section.name})"


def write_order(order_path, program, groups, data):
    with open(order_path, "w") as out:
        for heading, functions in groups:
            out.write(f"# {heading}\n")
            for function in functions:
                out.write(program.names[function] + "\n")
        # The data, each in its own section, go at the start of theirs.
        if data:
            out.write(DATA_HEADING + "\n" + "".join(name + "\n" for name in data))


def write_script(script_path, head, lead):
    with open(script_path, "w") as out:
        # The head's output section starts a page, so that no page holds
        # both code and the read-only data before it: padded to one.
        padding = -lead % PAGE
        out.write(SCRIPT.format(head=HEAD, to_block=lead + padding, padding=padding, block=FAULT_AROUND,
                                pattern=pattern(head)))


def order(program_path, map_path, order_path, script_path, *options):
    program = Program(program_path)
    section_of = sections_holding(program, input_sections(map_path, (".text",)))
    runs, user_runs, data = trace(program, section_of)
    every = [function for function in runs[0] if all(function in each for each in runs[1:])]
    executed_anywhere = unique(function for each in runs for function in each)
    in_user_environment = [function for function in unique(function for each in user_runs for function in each)
                           if function not in executed_anywhere]
    vdso_setup, tunable_reading = program.indices(VDSO_SETUP), program.indices(TUNABLE_READING)
    head, lead = choose_head(program, section_of, every,
                             executed_anywhere + in_user_environment + vdso_setup + tunable_reading)
    candidates = program.candidates()
    picks = {function for each in candidates.values() for function in each}
    # What runs only in a user's environment: the resolvers' picks among
    # it go in the tunable group, the rest with what every model runs.
    user_common = [function for function in in_user_environment if function not in picks]
    tail = choose_tail(program, section_of, head, executed_anywhere + user_common)
    fits = fit(program, section_of, head, text_start(program_path, head, lead), tail)
    tunable_group = tunable_reading + picks_of_called(program, section_of, candidates,
                                                      set(executed_anywhere + in_user_environment))
    executed_groups = [("executed under every model", every), ("executed natively: the vDSO's set-up", vdso_setup)]
    executed_groups += [(f"executed under {model}", functions) for model, functions in zip(MODELS, runs)]
    executed_groups.append(("executed in a user's environment", user_common))
    write_order(order_path, program, group(executed_groups, tunable_group, tail, fits, sorted(picks)),
                [] if CODE_ONLY in options else data)
    write_script(script_path, head, lead)


def report(held, what, names=()):
    """Prints a finding, with the first few NAMES; returns HELD."""
    listed = " ".join(names[:8])
    print(f"{'ok' if held else 'outside'}: {what}{': ' + listed if listed else ''}")
    return held


def report_in_layout(program, layout, functions, what):
    """Reports whether FUNCTIONS lie in LAYOUT, (low, high)."""
    low, high = layout
    outside = [program.names[function] for function in functions if not low <= program.starts[function] < high]
    return report(not outside, what, outside)


def blocks(program, functions):
    return len({address // FAULT_AROUND for function in functions
                for address in (program.starts[function], program.ends[function] - 1)})


def bound(section_of, functions):
    """The goal, MOST_BLOCKS, or the blocks that the sections holding
    FUNCTIONS fill laid back to back, if more."""
    held = set(map(section_of, functions)) - {None}
    return max(MOST_BLOCKS, -(-sum(section.end - section.start for section in held) // FAULT_AROUND))


def check_models(program, section_of, layout):
    """Reports on each model's runs in either environment; returns whether
    each finding held."""
    held = []
    setting = " ".join(f"{name}={value}" for name, value in USER_ENVIRONMENT.items())
    for model in MODELS:
        for environment, name in (({}, model), (USER_ENVIRONMENT, f"{model} with {setting}")):
            functions = executed(program, model, environment)[0]
            held.append(report_in_layout(program, layout, functions,
                                         f"{name}: the {len(functions)} functions that a run executes lie in it"))
            count, most = blocks(program, functions), bound(section_of, functions)
            counted_only = environment == USER_ENVIRONMENT and model not in HELD_IN_USER_ENVIRONMENT
            held.append(report(counted_only or count <= most,
                               f"{name}: they lie in {count} blocks of 64 KiB, bound {most}"))
    return held


def check_native(program, section_of, layout, executed_files):
    """Reports on the native runs that EXECUTED_FILES list, which take
    this CPU's paths, maybe the few that no model takes (RTM's, say): they
    lie in the layout, in blocks that are counted but not held to the
    bound. Returns whether each finding held."""
    held = []
    for path in executed_files:
        with open(path) as listed:
            functions = [function for function in (program.function_at(int(line.split()[0], 16)) for line in listed)
                         if function is not None]
        held.append(report_in_layout(program, layout, functions,
                                     f"{path.rsplit('/', 1)[-1]}: the {len(functions)} functions that a run "
                                     f"executes lie in it, in {blocks(program, functions)} blocks of 64 KiB, "
                                     f"bound {bound(section_of, functions)}"))
    return held


def data_pages_bound(program, map_path, outputs, starts):
    """The pages that the input sections holding the data at STARTS fill,
    laid back to back in each of OUTPUTS, (low, high), from where the first
    of them begins."""
    holding = {(low, high) for low, high in outputs for start in starts if low <= start < high}
    held = {section for section in input_sections(map_path, None)
            for start in starts if section.start <= start < section.end}
    most = 0
    for low, high in holding:
        inside = [section for section in held if low <= section.start < high]
        first = min(section.start for section in inside)
        most += -(-(first % PAGE + sum(section.end - section.start for section in inside)) // PAGE)
    return most


def check_data(program, map_path, names):
    """Reports whether the data that the order NAMES are data of the
    program, and lie in no more pages than data_pages_bound."""
    known = {name for _, _, name in program.data}
    unknown = [name for name in names if name not in known]
    held = report(not unknown, "every datum in the order is one of the program", unknown)
    # The data that the program loads: a thread's own (TLS) have offsets,
    # not addresses, for their values.
    outputs = [(address, address + size) for address, size, _ in output_sections(program.path).values() if address]
    wanted = set(names)
    data = [(start, end) for start, end, name in program.data
            if name in wanted and any(low <= start < high for low, high in outputs)]
    pages = {page for start, end in data for page in range(start // PAGE, (end - 1) // PAGE + 1)}
    most = data_pages_bound(program, map_path, outputs, [start for start, _ in data])
    return report(len(pages) <= most, f"the {len(data)} data that runs refer to lie in {len(pages)} pages, "
                  f"bound {most}") and held


def check(program_path, order_path, map_path, *executed_files):
    program = Program(program_path)
    section_of = sections_holding(program, input_sections(map_path, LAID_OUT))
    code, _, data = open(order_path).read().partition(DATA_HEADING)
    names = [line for line in code.splitlines() if line and not line.startswith("#")]
    # The layout: from the code that the linker script puts before .text
    # to the end of the last ordered function.
    outputs = output_sections(program_path)
    layout = (min(outputs[name][0] for name in LAID_OUT if name in outputs),
              max(program.ends[function] for function in program.indices(names)))
    report(True, f"the layout is {layout[0]:#x}-{layout[1]:#x}")
    unknown = [name for name in names if name not in program.index]
    held = [report(not unknown, "every name in the order is a function of the program", unknown)]
    head_start, head_size, _ = outputs.get(HEAD, (0, 0, 0))
    held.append(report(any(head_start <= start < head_start + head_size for start in program.starts),
                       f"the head ({HEAD}) holds code"))
    picks = [function for each in program.candidates().values() for function in each]
    held.append(report_in_layout(program, layout, picks, "every function that a resolver may pick lies in the layout"))
    held += check_models(program, section_of, layout) + check_native(program, section_of, layout, executed_files)
    held.append(check_data(program, map_path, data.split()))
    return 0 if all(held) else 1


def cpuid(program_path):
    for model in MODELS:
        print(model, cpuid_count(program_path, model))


USAGE = "usage: " + "\n       ".join(line.strip() for line in __doc__.splitlines() if line.startswith("    python3 "))


def main(command=None, *operands):
    if command == "order" and len(operands) in (4, 5) and operands[4:] in ((), (CODE_ONLY,)):
        order(*operands)
    elif command == "check" and len(operands) >= 3:
        return check(*operands)
    elif command == "cpuid" and len(operands) == 1:
        cpuid(*operands)
    else:
        print(USAGE, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
