#!/usr/bin/env python3
"""Side by side: typing_bench (or another benchmark with a per_key counter,
named by --bench) of two builds in paired rounds, and the instructions of a
key in each (typing_keys under callgrind).

    python3 native/bench/compare.py BEFORE_BUILD AFTER_BUILD [--rounds N]
        [--filter REGEX] [--bench NAME] [--instructions]

Each build is a CMake build folder holding bench/typing_bench (and
bench/typing_keys for --instructions); build the one before from the commit
before, with the same benchmark sources. The keyboard side's figures, keys
through its whole decision: --bench compose_bench --filter 'InWord|HeldKey'. Each round runs both builds one
after the other, the order turning every round, so that a change in the
machine's load falls on both; the ratio after/before is taken per round and
its median printed with the median per-key times of each build.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile


def run_bench(build, bench, pattern):
    exe = os.path.join(build, "bench", bench)
    out = subprocess.run(
        [exe, f"--benchmark_filter={pattern}", "--benchmark_format=json", "--benchmark_min_time=0.2"],
        check=True, capture_output=True, text=True).stdout
    figures = {}
    for bench in json.loads(out)["benchmarks"]:
        if "per_key" in bench and not bench.get("error_occurred"):
            figures[bench["name"]] = bench["per_key"] * 1e9  # seconds to ns
    return figures


def instructions(build, method):
    exe = os.path.join(build, "bench", "typing_keys")
    counts = []
    with tempfile.TemporaryDirectory() as tmp:
        for rounds in (1, 3):
            out_file = os.path.join(tmp, f"cg{rounds}")
            stdout = subprocess.run(
                ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", exe, method, str(rounds)],
                check=True, capture_output=True, text=True).stdout
            keys = int(stdout.split()[0])
            with open(out_file) as f:
                total = next(int(line.split()[1]) for line in f if re.match(r"^(summary|totals):", line))
            counts.append((keys, total))
    (keys1, ir1), (keys3, ir3) = counts
    return (ir3 - ir1) / (keys3 - keys1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--filter", default="kept_walk|backspace")
    parser.add_argument("--bench", default="typing_bench")
    parser.add_argument("--instructions", action="store_true")
    args = parser.parse_args()

    before, after, ratios = {}, {}, {}
    for round_index in range(args.rounds):
        builds = [(args.before, before), (args.after, after)]
        if round_index % 2:
            builds.reverse()
        results = {}
        for build, figures in builds:
            results[build] = run_bench(build, args.bench, args.filter)
            for name, value in results[build].items():
                figures.setdefault(name, []).append(value)
        for name, value in results[args.after].items():
            if name in results[args.before]:
                ratios.setdefault(name, []).append(value / results[args.before][name])
        print(f"round {round_index + 1} of {args.rounds}", file=sys.stderr)

    print(f"{'benchmark':44} {'before ns':>10} {'after ns':>10} {'ratio':>7} {'ratio range':>13}")
    for name in before:
        if name not in after:
            continue
        r = sorted(ratios[name])
        low, high = r[len(r) // 4], r[(3 * len(r)) // 4]
        print(f"{name:44} {statistics.median(before[name]):10.1f} {statistics.median(after[name]):10.1f} "
              f"{statistics.median(r):7.3f} {low:6.3f}-{high:.3f}")
    for name in after:
        if name not in before:
            print(f"{name:44} {'-':>10} {statistics.median(after[name]):10.1f}")

    if args.instructions:
        print()
        print(f"{'instructions a key':44} {'before':>10} {'after':>10} {'ratio':>7}")
        for method in ("telex", "telex2", "vni", "viqr"):
            b = instructions(args.before, method)
            a = instructions(args.after, method)
            print(f"{method:44} {b:10.1f} {a:10.1f} {a / b:7.3f}")


if __name__ == "__main__":
    main()
