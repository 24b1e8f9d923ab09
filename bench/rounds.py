"""Times the benchmark's commands and prints its table.

    python3 bench/rounds.py ROUNDS COUNTS_TSV RESULTS_JSON

Each round runs every command once, in a new random order, and takes the
ratio of each command's wall time to the floor's (the first row) within
that round, so that whatever the machine is doing at that moment weighs on
both. A command is started with posix_spawn and timed until waitpid
returns, its output going to /dev/null. Reported: the median of the
ratios, their interquartile range, and the median time of each command.
"""
import json
import os
import random
import shlex
import statistics
import sys
import time

rounds, counts_path, results_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
rows = []
with open(counts_path) as counts:
    for line in counts:
        row, instructions, rss, faults = line.rstrip("\n").split("\t")
        name, what, source, command = row.split("|")
        rows.append(dict(name=name, what=what, source=source, argv=shlex.split(command),
                         instructions=int(instructions), rss_kib=int(rss),
                         minor_faults=int(faults)))

to_null = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]


def wall_time(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=to_null)
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - start


times = {row["name"]: [] for row in rows}
ratios = {row["name"]: [] for row in rows}
floor = rows[0]["name"]
for _ in range(rounds):
    order = random.sample(rows, len(rows))
    this_round = {row["name"]: wall_time(row["argv"]) for row in order}
    for name, nanoseconds in this_round.items():
        times[name].append(nanoseconds)
        ratios[name].append(nanoseconds / this_round[floor])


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
                        rss_kib=row["rss_kib"], minor_faults=row["minor_faults"]))
with open(results_path, "w") as out:
    json.dump(results, out, indent=2)
    out.write("\n")

print(f"{rounds} rounds; each runs every command once, in a new random order.\n")
print("| program | from | instructions | × floor | wall time × floor (IQR) "
      "| median wall time | peak RSS | minor faults |")
print("| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |")
base = rows[0]["instructions"]
for row, result in zip(rows, results):
    q1, q3 = result["wall_ratio_iqr"]
    median_us = statistics.median(times[row["name"]]) / 1000
    print(f"| {row['what']} | {row['source']} | {row['instructions']:,} "
          f"| {row['instructions'] / base:.2f} "
          f"| {result['wall_ratio']:.2f} ({q1:.2f}–{q3:.2f}) | {median_us:,.0f} µs "
          f"| {row['rss_kib']:,} KiB | {row['minor_faults']} |")

by_name = {result["name"]: result for result in results}
mawk_over_release = by_name["mawk"]["wall_ratio"] / by_name["release"]["wall_ratio"]
print(f"\nThe release binary is {mawk_over_release:.2f} times as fast as mawk "
      "(the ratio of their median ratios to the floor).")
