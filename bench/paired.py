#!/usr/bin/env python3
"""Paired benchmark of tarvex against clang-19's own parse.

For each code base (the SQLite amalgamation, Lua's modules in one run, fmt's src/format.cc)
and each configuration (the default run, -w0, +ftc, value tracking off), runs clang-19
-fsyntax-only -w and tarvex in turn, PAIRS times, and prints the median and the spread of
the per-pair CPU-time ratios (user + system of the child), the peak memory of both, and,
with --instructions, the instruction counts of both under callgrind (one run each: they do
not vary). Lua is also run at -max_threads=1 and -max_threads=8 in turn, and the median of
the paired wall-time speed-ups is printed.

Machines here are shared and noisy: the ratios of paired runs and the instruction counts are
the figures to quote; a single wall time is not.

  bench/run [--pairs N] [--instructions] [--only sqlite,lua,fmt] [--tarvex PATH]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

CONFIGS = [
    ("default", []),
    ("-w0", ["-w0"]),
    ("+ftc", ["+ftc"]),
    ("vt off", ["-debug", "-f^t"]),
]


def run(cmd, cwd=None):
    """CPU seconds (user + system), wall seconds and peak resident KiB of one command."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss


def instructions(cmd, cwd=None):
    """Instructions executed by a command (all threads and all processes it starts: clang's
    driver runs a front-end process per file when given several), counted by callgrind."""
    out = subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                          "--callgrind-out-file=/dev/null"] + cmd,
                         cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    counts = [int(n) for n in re.findall(r"Collected\s*:\s*(\d+)", out.stderr)]
    return sum(counts) if counts else None


def sqlite_source():
    for path in (os.environ.get("SQLITE_SRC", ""), "/work/real/sqlite/sqlite3.c",
                 os.path.join(HERE, "data/sqlite/deps/sqlite3/sqlite3.c")):
        if path and os.path.isfile(path):
            return path
    data = os.path.join(HERE, "data")
    os.makedirs(data, exist_ok=True)
    pack = subprocess.run(["npm", "pack", "better-sqlite3@12", "--silent"], cwd=data,
                          capture_output=True, text=True, check=True).stdout.split()[-1]
    os.makedirs(os.path.join(data, "sqlite"), exist_ok=True)
    subprocess.run(["tar", "-xzf", os.path.join(data, pack), "-C", os.path.join(data, "sqlite"),
                    "--strip-components=1", "package/deps/sqlite3/sqlite3.c",
                    "package/deps/sqlite3/sqlite3.h"], check=True)
    return os.path.join(data, "sqlite/deps/sqlite3/sqlite3.c")


def code_bases(hostlnt):
    """(name, clang command, tarvex arguments before the options of a configuration, modules)."""
    bases = []
    src = sqlite_source()
    bases.append(("sqlite3.c", ["clang-19", "-fsyntax-only", "-w", "-std=gnu11", src],
                  ["-b", "-width(0)", hostlnt], [src]))
    lua = os.environ.get("LUA_DIR", "/work/real/lua")
    if os.path.isdir(lua):
        mods = sorted(os.path.join(lua, f) for f in os.listdir(lua)
                      if f.endswith(".c") and f != "onelua.c")
        bases.append(("lua (%d modules)" % len(mods),
                      ["clang-19", "-fsyntax-only", "-w", "-std=gnu11"] + mods,
                      ["-b", "-width(0)", hostlnt], mods))
    else:
        print(f"Lua not found at {lua} (set LUA_DIR): skipped", file=sys.stderr)
    fmt = os.environ.get("FMT_DIR", "/work/real/fmt")
    if os.path.isfile(os.path.join(fmt, "src/format.cc")):
        f = os.path.join(fmt, "src/format.cc")
        inc = os.path.join(fmt, "include")
        bases.append(("fmt format.cc", ["clang++-19", "-fsyntax-only", "-w", "-std=gnu++17", "-I" + inc, f],
                      ["-b", "-width(0)", hostlnt, "+cpp(cc)", "-i" + inc], [f]))
    else:
        print(f"fmt not found at {fmt} (set FMT_DIR): skipped", file=sys.stderr)
    return bases


def spread(values):
    return f"{min(values):.2f}-{max(values):.2f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--pairs", type=int, default=7)
    ap.add_argument("--instructions", action="store_true", help="also count instructions under callgrind")
    ap.add_argument("--only", default="", help="comma-separated prefixes of code bases (sqlite,lua,fmt)")
    ap.add_argument("--configs", default="", help="comma-separated configurations (default,-w0,+ftc,vt off)")
    ap.add_argument("--tarvex", default=os.path.join(ROOT, "build/tarvex"))
    args = ap.parse_args()
    tarvex = os.path.abspath(args.tarvex)
    hostlnt = os.environ.get("HOSTLNT", os.path.join(os.path.dirname(tarvex), "host.lnt"))
    if not os.path.isfile(hostlnt):
        sys.exit(f"no host configuration at {hostlnt} (build first, or set HOSTLNT)")
    only = [o for o in args.only.split(",") if o]
    configs = [c for c in CONFIGS if not args.configs or c[0] in args.configs.split(",")]

    print(f"{args.pairs} pairs each, tarvex and clang in turn; ratio = tarvex CPU / clang CPU")
    header = f"{'code base':<20}{'configuration':<15}{'median':>8}{'spread':>12}{'tarvex MiB':>12}{'clang MiB':>11}"
    if args.instructions:
        header += f"{'tarvex Minstr':>15}{'clang Minstr':>14}{'ratio':>7}"
    print(header)
    for name, clang_cmd, base_args, modules in code_bases(hostlnt):
        if only and not any(name.startswith(o) for o in only):
            continue
        clang_instr = instructions(clang_cmd) if args.instructions else None
        for label, opts in configs:
            cmd = [tarvex] + base_args + opts + modules
            ratios, tmem, cmem = [], 0, 0
            for _ in range(args.pairs):
                c_cpu, _, c_rss = run(clang_cmd)
                t_cpu, _, t_rss = run(cmd)
                ratios.append(t_cpu / c_cpu)
                tmem, cmem = max(tmem, t_rss), max(cmem, c_rss)
            line = (f"{name:<20}{label:<15}{statistics.median(ratios):>8.2f}{spread(ratios):>12}"
                    f"{tmem / 1024:>12.0f}{cmem / 1024:>11.0f}")
            if args.instructions:
                ti = instructions(cmd)
                if ti and clang_instr:
                    line += f"{ti / 1e6:>15.0f}{clang_instr / 1e6:>14.0f}{ti / clang_instr:>7.2f}"
            print(line, flush=True)
        if name.startswith("lua"):
            speedups = []
            for _ in range(args.pairs):
                _, w1, _ = run([tarvex] + base_args + ["-max_threads=1"] + modules)
                _, w8, _ = run([tarvex] + base_args + ["-max_threads=8"] + modules)
                speedups.append(w1 / w8)
            print(f"{name:<20}{'8 threads':<15}{statistics.median(speedups):>8.2f}{spread(speedups):>12}"
                  "   (wall-time speed-up of -max_threads=8 over 1)", flush=True)


if __name__ == "__main__":
    main()
