"""Lists the functions that a run of a program executes, natively.

    OUT=FILE gdb -batch -x layout/executed.py PROGRAM

gdb stops the program at its first instruction and puts a breakpoint that
fires once at the start of every function in its symbol table. The run then
goes on; each function that it enters is written to FILE, a line each in
the order of first entry: its address in hex, then the names that the
symbol table gives it. A valgrind tool would see other code: valgrind's
virtual CPU lacks AVX-512, so the C library picks other string functions
under it than on this machine.
"""
import os
import sys

import gdb

# gdb runs this file with __file__ set, but not its folder on sys.path.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from elf_program import code_symbols, symbols  # noqa: E402

names = {}
for address, _, name in code_symbols(symbols(gdb.current_progspace().filename)):
    names.setdefault(address, []).append(name)

gdb.execute("set pagination off")
gdb.execute("starti >/dev/null")
# The entry point, where gdb stopped before any breakpoint was set.
entry = int(gdb.parse_and_eval("$pc"))
for address in names:
    gdb.Breakpoint(f"*{address:#x}", internal=True, temporary=True)

entered = []
while gdb.selected_inferior().pid:
    gdb.execute("continue", to_string=True)
    if gdb.selected_inferior().pid:
        entered.append(int(gdb.parse_and_eval("$pc")))

with open(os.environ["OUT"], "w") as out:
    for address in [entry] + entered:
        out.write(f"{address:x} {' '.join(names.get(address, []))}\n")
