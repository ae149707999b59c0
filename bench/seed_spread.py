#!/usr/bin/env python3
"""Seed sets of zolt-bench runs: the spread of each result over the seeds against the standard
error the runs state, and the difference between option sets in units of its noise.

  bench/seed_spread.py BENCH --seeds 1001-1016 [--jobs 4] [--quantity TEXT]...
                       --set 'OPTIONS' [--set 'OPTIONS']...

Each set's OPTIONS are zolt-bench options without --seed (@DATA@ is ../shared/data seen from
the repository). For every set and quantity it prints the mean over the seeds, the seed spread
(sample standard deviation), the mean stated standard error and their ratio (SE / spread: 1
when the error bars fit the spread), and the statuses. For every further set it prints the
difference of its mean from the first set's, in units of the combined standard error of the
two seed means. The runs go at nice 10, at most --jobs at a time. Not a test: a check for
error bars and biases that only show over many seeds.
"""
import argparse
import concurrent.futures
import math
import os
import shlex
import subprocess
import sys

DEFAULT_QUANTITIES = [
    "Mean energy (eV)",
    "Mean velocity - L (m/s)",
    "Temperature - L (eV)",
    "Temperature - T (eV)",
    "Collision frequency/N (m3/s)",
    "Total ionization frequency/N (m3/s)",
    "Growth power/N (eV m3/s)",
    "Power residue (%)",
]


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            first, last = part.split("-")
            seeds.extend(range(int(first), int(last) + 1))
        else:
            seeds.append(int(part))
    return seeds


def run_one(bench, options, seed):
    out = subprocess.run(["nice", "-n", "10", bench, *options, "--seed", str(seed), "--digits", "17"],
                         capture_output=True, text=True, check=True).stdout
    results = {}
    for line in out.splitlines():
        label, sep, rest = line.partition(" = ")
        if not sep:
            continue
        fields = rest.split()
        try:
            results[label.strip()] = tuple(float(f) for f in fields)
        except ValueError:
            pass
    return results


def stats(values):
    n = len(values)
    mean = sum(values) / n
    spread = math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1)) if n > 1 else float("nan")
    return mean, spread


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench")
    parser.add_argument("--seeds", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--quantity", action="append")
    parser.add_argument("--set", action="append", required=True, dest="sets")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = os.path.join(os.path.dirname(root), "shared", "data")
    quantities = args.quantity or DEFAULT_QUANTITIES
    seeds = parse_seeds(args.seeds)
    option_sets = [[o.replace("@DATA@", data).replace("@REPO@", root) for o in shlex.split(s)] for s in args.sets]

    runs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_one, args.bench, options, seed): (i, seed)
                   for i, options in enumerate(option_sets) for seed in seeds}
        for future in concurrent.futures.as_completed(futures):
            runs[futures[future]] = future.result()

    first = {}
    for i, text in enumerate(args.sets):
        print(f"set {i + 1}: {text}  (seeds {args.seeds})")
        statuses = [int(runs[(i, s)].get("status", (float("nan"),))[0]) for s in seeds]
        print(f"  statuses: {' '.join(str(x) for x in statuses)}")
        print(f"  {'quantity':40s} {'mean':>13s} {'spread':>10s} {'stated SE':>10s} {'SE/spread':>9s}"
              + ("  diff/sigma" if i else ""))
        for q in quantities:
            pairs = [runs[(i, s)].get(q) for s in seeds]
            if any(p is None for p in pairs):
                print(f"  {q:40s} (missing)")
                continue
            mean, spread = stats([p[0] for p in pairs])
            stated = sum(p[1] if len(p) > 1 else float("nan") for p in pairs) / len(pairs)
            line = f"  {q:40s} {mean:13.6g} {spread:10.3g} {stated:10.3g} {stated / spread if spread else float('nan'):9.2f}"
            if i == 0:
                first[q] = (mean, spread)
            elif q in first:
                m0, s0 = first[q]
                sigma = math.sqrt((s0 ** 2 + spread ** 2) / len(seeds))
                line += f"  {(mean - m0) / sigma if sigma else float('nan'):+8.2f} ({100 * (mean - m0) / m0 if m0 else float('nan'):+.3f} %)"
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
