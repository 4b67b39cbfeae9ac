#!/usr/bin/env python3
"""Prints the benchmark table: every measured figure with the target that applies to it."""
import json
import re
import sys


def load_targets(path):
    targets = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            pattern, target = line.rstrip("\n").split("\t", 1)
            targets.append((re.compile(pattern), target))
    return targets


def measured(bench):
    unit = bench.get("time_unit", "ns")
    text = f"{bench['real_time']:.3f} {unit}"
    extras = [f"{k}={v:.3g}" for k, v in bench.items()
              if k not in ("real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads",
                           "time_unit", "name", "run_name", "run_type", "family_index",
                           "per_family_instance_index", "aggregate_name", "aggregate_unit")
              and isinstance(v, (int, float))]
    return text + ("  " + " ".join(extras) if extras else "")


def main():
    targets = load_targets(sys.argv[1])
    rows = []
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for bench in data.get("benchmarks", []):
            name = bench["name"]
            target = next((t for p, t in targets if p.search(name)), "-")
            rows.append((name, target, measured(bench)))
    width = max((len(r[0]) for r in rows), default=10)
    twidth = max((len(r[1]) for r in rows), default=6)
    print(f"| {'figure'.ljust(width)} | {'target'.ljust(twidth)} | measured |")
    print(f"|{'-' * (width + 2)}|{'-' * (twidth + 2)}|----------|")
    for name, target, value in rows:
        print(f"| {name.ljust(width)} | {target.ljust(twidth)} | {value} |")


if __name__ == "__main__":
    main()
