"""Times the benchmark's commands and prints its table.

    python3 bench/rounds.py ROUNDS COUNTS_TSV RESULTS_JSON

COUNTS_TSV holds a row a command, as bench/run writes it: name, what it
is, where it comes from, instructions, peak RSS, minor faults, then the
command's words, a field each. Each round runs every command once, in a
new random order, and takes the ratio of each command's wall time to the
floor's (the row named floor) within that round, so that whatever the machine
is doing at that moment weighs on both. A command may begin with
NAME=VALUE words, which it gets in its environment, as in a shell; a row
named NAME@LEVEL is compared with the row floor@LEVEL, which runs with
the same environment. Each row is also compared, within each round, with
the dynamic floor (floor_dynamic, or floor_dynamic@LEVEL), for the table
of the .deb's binary. A command is started with posix_spawn and timed
until waitpid returns, its output going to /dev/null. Reported: the median of the
ratios, their interquartile range, and the median time of each command.
"""
import json
import os
import random
import re
import statistics
import sys
import time

SETTING = re.compile(r"[A-Za-z_][A-Za-z0-9_]*=.*")
rounds, counts_path, results_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
rows = []
with open(counts_path) as counts:
    for line in counts:
        name, what, source, instructions, rss, faults, *words = line.rstrip("\n").split("\t")
        settings = next(i for i, word in enumerate(words) if not SETTING.fullmatch(word))
        env = dict(os.environ, **dict(word.split("=", 1) for word in words[:settings]))
        rows.append(dict(name=name, what=what, source=source, argv=words[settings:], env=env,
                         instructions=int(instructions), rss_kib=int(rss),
                         minor_faults=int(faults)))

to_null = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]


def wall_time(row):
    argv = row["argv"]
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, row["env"], file_actions=to_null)
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - start


times = {row["name"]: [] for row in rows}
ratios = {row["name"]: [] for row in rows}
dynamic_ratios = {row["name"]: [] for row in rows}


def floor_of(name, floor="floor"):
    """The row that NAME is compared with: FLOOR at NAME's level."""
    return f"{floor}@{name.split('@')[1]}" if "@" in name else floor


for _ in range(rounds):
    order = random.sample(rows, len(rows))
    this_round = {row["name"]: wall_time(row) for row in order}
    for name, nanoseconds in this_round.items():
        times[name].append(nanoseconds)
        ratios[name].append(nanoseconds / this_round[floor_of(name)])
        if floor_of(name, "floor_dynamic") in this_round:
            dynamic_ratios[name].append(nanoseconds / this_round[floor_of(name, "floor_dynamic")])


def quartiles(values):
    if len(values) < 2:
        return [values[0], values[0]]
    q1, _, q3 = statistics.quantiles(values, n=4)
    return [q1, q3]


results = []
for row in rows:
    name = row["name"]
    results.append(dict(name=name, instructions=row["instructions"],
                        wall_ratio=round(statistics.median(ratios[name]), 4),
                        wall_ratio_iqr=[round(q, 4) for q in quartiles(ratios[name])],
                        wall_ratio_dynamic=round(statistics.median(dynamic_ratios[name]), 4)
                        if dynamic_ratios[name] else None,
                        wall_ratio_dynamic_iqr=[round(q, 4) for q in quartiles(dynamic_ratios[name])]
                        if dynamic_ratios[name] else None,
                        rss_kib=row["rss_kib"], minor_faults=row["minor_faults"]))
with open(results_path, "w") as out:
    json.dump(results, out, indent=2)
    out.write("\n")

print(f"{rounds} rounds; each runs every command once, in a new random order. A row at a level "
      "runs with that x86-64 level's GLIBC_TUNABLES (bench/levels.sh). Its ratios are to the floor "
      "at that level.\n")
print("| program | from | instructions | × floor | wall time × floor (IQR) "
      "| median wall time | peak RSS | minor faults |")
print("| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |")
by_name = {row["name"]: row for row in rows}
for row, result in zip(rows, results):
    base = by_name[floor_of(row["name"])]["instructions"]
    q1, q3 = result["wall_ratio_iqr"]
    median_us = statistics.median(times[row["name"]]) / 1000
    print(f"| {row['what']} | {row['source']} | {row['instructions']:,} "
          f"| {row['instructions'] / base:.2f} "
          f"| {result['wall_ratio']:.2f} ({q1:.2f}–{q3:.2f}) | {median_us:,.0f} µs "
          f"| {row['rss_kib']:,} KiB | {row['minor_faults']} |")

by_name = {result["name"]: result for result in results}
debs = [name for name in by_name if name == "deb" or name.startswith("deb@")]
if debs and "floor_dynamic" in by_name:
    print("\nThe .deb's binary against the dynamic floor (bench/floor.c as a PIE), "
          "at each level (none: this CPU as it is):\n")
    print("| level | wall time × dynamic floor (IQR) | instructions × dynamic floor |")
    print("| --- | ---: | ---: |")
    for name in debs:
        deb, floor = by_name[name], by_name[floor_of(name, "floor_dynamic")]
        q1, q3 = deb["wall_ratio_dynamic_iqr"]
        print(f"| {name.split('@')[1] if '@' in name else 'none'} "
              f"| {deb['wall_ratio_dynamic']:.2f} ({q1:.2f}–{q3:.2f}) "
              f"| {deb['instructions'] / floor['instructions']:.2f} |")
mawk_over_release = by_name["mawk"]["wall_ratio"] / by_name["release"]["wall_ratio"]
print(f"\nThe release binary is {mawk_over_release:.2f} times as fast as mawk "
      "(the ratio of their median ratios to the floor).")
