#!/usr/bin/env python3
"""Prints one table of every measure against its floor, timed in the same run.

    bench/ratio_table.py [FILE ...]

Each FILE is either Google Benchmark's JSON output (--benchmark_out=FILE
--benchmark_out_format=json), where every BM_X is paired with BM_X_Floor
(arguments such as /1000 included), or a tab-separated file from
bench/startup_time.sh or bench/cli_vs_tools.sh --out: measure, program
seconds, floor seconds, aim. A file that does not exist is left out.
"""

import json
import os
import re
import sys

# The aims, by the measure's name (benchmarks) or as the scripts give them.
AIMS = [
    (re.compile(r"^BM_(MonthLoad|LoadMonth)"), 2.0),
    (re.compile(r"^BM_SaveCell"), 1.5),
]
# Name parts that say how a benchmark ran, not what it measured.
MODIFIERS = re.compile(r"^(real_time|manual_time|process_time|iterations:\d+|repeats:\d+|threads:\d+|min_time:.*)$")
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def split_name(name):
    """('BM_X', ('1000',)) for 'BM_X/1000/real_time'."""
    parts = name.split("/")
    return parts[0], tuple(p for p in parts[1:] if not MODIFIERS.match(p))


def seconds(entry):
    # A benchmark that runs on wall-clock or manual time reports that as its time.
    wall = entry["name"].endswith("/real_time") or entry["name"].endswith("/manual_time")
    value = entry["real_time"] if wall else entry["cpu_time"]
    return value * UNITS.get(entry.get("time_unit", "ns"), 1e-9)


def benchmark_rows(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    results = {}
    for entry in data.get("benchmarks", []):
        if entry.get("error_occurred"):
            continue
        run_type = entry.get("run_type", "iteration")
        # With repetitions, the median stands for the measure.
        if run_type == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        base, args = split_name(entry.get("run_name", entry["name"]))
        key = (base, args)
        if run_type == "aggregate" or key not in results:
            results[key] = seconds(entry)
    rows = []
    for (base, args), program in results.items():
        if base.endswith("_Floor"):
            continue
        floor = results.get((base + "_Floor", args))
        if floor is None:
            continue
        aim = next((a for pattern, a in AIMS if pattern.search(base)), None)
        rows.append(("/".join((base,) + args), program, floor, aim))
    return rows


def script_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3:
                continue
            aim = None if len(fields) < 4 or fields[3] in ("", "-") else float(fields[3])
            rows.append((fields[0], float(fields[1]), float(fields[2]), aim))
    return rows


def duration(s):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if s >= scale:
            return f"{s / scale:.3g} {unit}"
    return f"{s / 1e-9:.3g} ns"


def main(paths):
    rows = []
    for path in paths:
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            is_json = f.read(1) == "{"
        rows.extend(benchmark_rows(path) if is_json else script_rows(path))
    table = [("measure", "program", "floor", "ratio", "aim")]
    for name, program, floor, aim in rows:
        ratio = program / floor if floor > 0 else float("inf")
        aim_text = "-" if aim is None else f"<= {aim:g}x ({'met' if ratio <= aim else 'not met'})"
        table.append((name, duration(program), duration(floor), f"{ratio:.2f}x", aim_text))
    widths = [max(len(row[i]) for row in table) for i in range(5)]
    for i, row in enumerate(table):
        print("| " + " | ".join(cell.ljust(widths[c]) for c, cell in enumerate(row)) + " |")
        if i == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    if len(table) == 1:
        print("(no measure with a floor was found)")


if __name__ == "__main__":
    main(sys.argv[1:])
