"""Counts the CPUID instructions that a run of a program executes, under
qemu-x86_64 as each CPU model named. In a virtual machine each one traps
to the hypervisor, so their number weighs on start-up there.

    python3 bench/cpuid.py PROGRAM MODEL...

prints a line a model: MODEL COUNT.
"""
import re
import subprocess
import sys
import tempfile

program, models = sys.argv[1], sys.argv[2:]
for model in models:
    with tempfile.NamedTemporaryFile(mode="r") as log:
        subprocess.run(["qemu-x86_64", "-cpu", model, "-d", "in_asm,exec,nochain", "-D", log.name, program],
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
                start = start or int(instruction[1], 16)
                cpuids[start] = cpuids.get(start, 0) + line.split()[-1:].count("cpuid")
                continue
            in_piece = False
            run = re.match(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/", line)
            if run:
                count += cpuids.get(int(run[1], 16), 0)
    print(model, count)
