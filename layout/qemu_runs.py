"""Runs of a program under qemu-x86_64 as a given CPU model, which answers
CPUID as that model does, less the features that qemu cannot emulate,
whatever the host; and what qemu logs of them."""
import re
import shutil
import subprocess
import sys
import tempfile

# qemu-x86_64, found on the caller's PATH, not on the runs' own.
QEMU = shutil.which("qemu-x86_64") or "qemu-x86_64"
# A logged instruction, its address and, with in_asm, its bytes:
# 0x00250254:  48 8d 3d 25 03 00 00     leaq     0x325(%rip), %rdi
INSTRUCTION = re.compile(r"0x([0-9a-f]+):")
WITH_BYTES = re.compile(r"0x([0-9a-f]+):  ((?:[0-9a-f]{2} )+)")


def qemu_log(program_path, model, items, environment=None):
    """The lines of the log of ITEMS (qemu's -d) of a run of the program
    under MODEL, in ENVIRONMENT: never in the caller's, whose
    GLIBC_TUNABLES, say, would change what glibc runs."""
    with tempfile.NamedTemporaryFile(mode="r") as log:
        subprocess.run([QEMU, "-cpu", model, "-d", items, "-D", log.name, program_path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, env=environment or {})
        yield from log


def executed(program, model, environment=None):
    """The functions of PROGRAM (an elf_program.Program) that a run under
    MODEL executes, by index, in the order of first entry; and the data
    that the instructions it executes refer to, by name, in the order of
    first reference."""
    functions, data = {}, {}
    # Each piece of code is logged as it is first translated and run, an
    # instruction a line with its bytes.
    for line in qemu_log(program.path, model, "in_asm", environment):
        instruction = WITH_BYTES.match(line)
        if instruction:
            address = int(instruction[1], 16)
            functions.setdefault(program.function_at(address), None)
            end = address + len(instruction[2]) // 3
            for field in range(address + 1, end):
                if field in program.refers:
                    relative, target = program.refers[field]
                    data.setdefault(program.data_at(target + (end - field if relative else 0)), None)
    functions.pop(None, None)
    data.pop(None, None)
    if not functions:
        sys.exit(f"layout: {QEMU} logged no instruction with its bytes")
    return list(functions), list(data)


def cpuid_count(program_path, model):
    """The CPUID instructions that a run of the program under MODEL
    executes."""
    in_piece, start, cpuids, count = False, None, {}, 0
    # Each piece of code is logged once as it is translated, an instruction
    # a line, and each time it runs, by its address.
    for line in qemu_log(program_path, model, "in_asm,exec,nochain"):
        if line.startswith("IN:"):
            in_piece, start = True, None
            continue
        instruction = INSTRUCTION.match(line)
        if in_piece and instruction:
            if start is None:
                # A piece translated again holds the same code.
                start = int(instruction[1], 16)
                cpuids[start] = 0
            cpuids[start] += line.split()[-1:].count("cpuid")
            continue
        in_piece = False
        piece_run = re.match(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/", line)
        if piece_run:
            count += cpuids.get(int(piece_run[1], 16), 0)
    return count
