"""Counts the CPUID instructions that a run of a program executes, under
qemu-x86_64 as each CPU model named. In a virtual machine each one traps
to the hypervisor, so their number weighs on start-up there.

    python3 layout/cpuid.py PROGRAM MODEL...

prints a line a model: MODEL COUNT.
"""
import re
import shutil
import subprocess
import sys
import tempfile

program, models = sys.argv[1], sys.argv[2:]
# Found before the runs take away PATH; the program gets an empty
# environment, as the start-up layout's runs do.
qemu = shutil.which("qemu-x86_64") or "qemu-x86_64"
for model in models:
    with tempfile.NamedTemporaryFile(mode="r") as log:
        subprocess.run([qemu, "-cpu", model, "-d", "in_asm,exec,nochain", "-D", log.name, program],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, env={})
        # Each piece of code is logged once as it is translated, an
        # instruction a line, and each time it runs, by its address.
        in_piece, start, cpuids, count = False, None, {}, 0
        for line in log:
            if line.startswith("IN:"):
                in_piece, start = True, None
                continue
            instruction = re.match(r"0x([0-9a-f]+):", line)
            if in_piece and instruction:
                if start is None:
                    # A piece translated again holds the same code.
                    start = int(instruction[1], 16)
                    cpuids[start] = 0
                cpuids[start] += line.split()[-1:].count("cpuid")
                continue
            in_piece = False
            run = re.match(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/", line)
            if run:
                count += cpuids.get(int(run[1], 16), 0)
    print(model, count)
