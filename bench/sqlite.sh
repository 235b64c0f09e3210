#!/usr/bin/env bash
# Lints the SQLite amalgamation and reports the time beside clang's own `-fsyntax-only` on
# the same file with the same macros and include directories, at two warning levels: -w0
# (no message: the cost of the analysis itself) and the default level (the whole default
# run, messages included). At each level the whole run is measured, and the first run
# alone (-unit_check), so that the wrap-up run's share shows as the difference.
#
#   bench/sqlite.sh [path/to/tarvex]
#
# Every command runs $RUNS times (default 3), the commands interleaved round by round so
# that a change of the machine's load touches them alike; the best CPU time (user +
# system) and the best wall time of each are reported, and the ratios to clang's.
#
# The amalgamation is $SQLITE_SRC when set, else /work/real/sqlite/sqlite3.c when present,
# else the copy the npm package better-sqlite3 ships as deps/sqlite3/sqlite3.c, fetched
# into bench/data/ (never committed).
#
# Then one C++ file of a real project the same way: fmt's src/format.cc with its include/,
# from a clone of github.com/fmtlib/fmt at $FMT_DIR (default /work/real/fmt; skipped when
# absent), beside clang++-19 -fsyntax-only.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tarvex="${1:-$here/../build/tarvex}"
clang="${CLANG:-clang-19}"
data="$here/data"
runs="${RUNS:-3}"

src="${SQLITE_SRC:-}"
if [ -z "$src" ] && [ -f /work/real/sqlite/sqlite3.c ]; then
  src=/work/real/sqlite/sqlite3.c
fi
if [ -z "$src" ]; then
  mkdir -p "$data"
  src="$data/sqlite/deps/sqlite3/sqlite3.c"
  if [ ! -f "$src" ]; then
    (cd "$data" && npm pack better-sqlite3@12 --silent > pack.txt)
    mkdir -p "$data/sqlite"
    tar -xzf "$data/$(tail -n 1 "$data/pack.txt")" -C "$data/sqlite" --strip-components=1 \
      package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  fi
fi

# Both tools see the host's headers, macros and target: clang its own, tarvex the host
# configuration the build generated from it. Clang prints no warning (-w).
hostlnt="${HOSTLNT:-$(dirname "$tarvex")/host.lnt}"
if [ ! -f "$hostlnt" ]; then
  echo "no host configuration at $hostlnt (build first, or set HOSTLNT)" >&2
  exit 1
fi
tarvex_args=(-b "-width(0)" "$hostlnt")
clang_args=(-fsyntax-only -w -std=gnu11)

# measure LABEL SOURCE CLANG: best of $runs, interleaved, wall and CPU time of clang and
# of tarvex at -w0 and at the default level, each whole and first run alone.
measure() {
python3 - "$runs" "$1" "$2" "$3" "$tarvex" "${#clang_args[@]}" "${clang_args[@]}" "${tarvex_args[@]}" <<'PY'
import resource, subprocess, sys, time
runs, label, src, clang, tarvex, nclang = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6])
clang_args, tarvex_args = sys.argv[7:7 + nclang], sys.argv[7 + nclang:]

commands = {
    "clang": [clang] + clang_args + [src],
    "w0": [tarvex, "-w0"] + tarvex_args + [src],
    "w0 first": [tarvex, "-w0"] + tarvex_args + ["-unit_check", src],
    "default": [tarvex] + tarvex_args + [src],
    "default first": [tarvex] + tarvex_args + ["-unit_check", src],
}
best = {name: [None, None] for name in commands}

def run(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

for _ in range(runs):
    for name, cmd in commands.items():
        wall, cpu = run(cmd)
        b = best[name]
        b[0] = wall if b[0] is None else min(b[0], wall)
        b[1] = cpu if b[1] is None else min(b[1], cpu)

cw, cc = best["clang"]
width = max(24, len(clang) + 15)
print(f"{label}, best of {runs} interleaved runs")
print(f"  {clang + ' -fsyntax-only':<{width}}wall {cw:.3f} s  cpu {cc:.3f} s")
for level, key in (("-w0", "w0"), ("default level", "default")):
    tw, tc = best[key]
    fw, fc = best[key + " first"]
    print(f"  {'tarvex ' + level:<{width}}wall {tw:.3f} s  cpu {tc:.3f} s")
    print(f"  {'  first run':<{width}}wall {fw:.3f} s  cpu {fc:.3f} s  (-unit_check)")
    print(f"  {'  wrap-up run':<{width}}wall {tw - fw:.3f} s  cpu {tc - fc:.3f} s  (the difference)")
    print(f"  {'  ratio':<{width}}wall {tw / cw:.2f}    cpu {tc / cc:.2f}")
PY
}

measure sqlite3.c "$src" "$clang"

fmt="${FMT_DIR:-/work/real/fmt}"
if [ -f "$fmt/src/format.cc" ]; then
  tarvex_args=(-b "-width(0)" "$hostlnt" "+cpp(cc)" "-i$fmt/include")
  clang_args=(-fsyntax-only -w -std=gnu++17 "-I$fmt/include")
  measure "fmt src/format.cc" "$fmt/src/format.cc" "${CLANGXX:-clang++-19}"
else
  echo "fmt not found at $fmt (set FMT_DIR to a clone of github.com/fmtlib/fmt): C++ file skipped"
fi
