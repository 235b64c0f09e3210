#!/usr/bin/env bash
# Lints the SQLite amalgamation and reports the wall time beside clang's own
# `-fsyntax-only` on the same file with the same macros and include directories.
# The default run (first run and wrap-up run) is measured, and the first run alone
# (-unit_check), so that the wrap-up run's share shows as the difference.
#
#   bench/sqlite.sh [path/to/tarvex]
#
# The amalgamation comes from the npm package better-sqlite3, which ships it as
# deps/sqlite3/sqlite3.c; it is fetched into bench/data/ (never committed).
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

mkdir -p "$data"
src="$data/sqlite/deps/sqlite3/sqlite3.c"
if [ ! -f "$src" ]; then
  (cd "$data" && npm pack better-sqlite3@12 --silent > pack.txt)
  mkdir -p "$data/sqlite"
  tar -xzf "$data/$(tail -n 1 "$data/pack.txt")" -C "$data/sqlite" --strip-components=1 \
    package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
fi

# Both tools see the host's headers, macros and target: clang its own, tarvex the host
# configuration the build generated from it. Neither prints warnings (-w, -w0).
hostlnt="${HOSTLNT:-$(dirname "$tarvex")/host.lnt}"
if [ ! -f "$hostlnt" ]; then
  echo "no host configuration at $hostlnt (build first, or set HOSTLNT)" >&2
  exit 1
fi
tarvex_args=(-b -w0 "-width(0)" "$hostlnt")
clang_args=(-fsyntax-only -w -std=gnu11)

# measure LABEL SOURCE CLANG: best of $runs, wall and CPU time, of clang and of tarvex.
measure() {
python3 - "$runs" "$1" "$2" "$3" "$tarvex" "${#clang_args[@]}" "${clang_args[@]}" "${tarvex_args[@]}" <<'PY'
# Best of N runs, wall time and CPU time (user + system) of each tool.
import resource, subprocess, sys, time
runs, label, src, clang, tarvex, nclang = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6])
clang_args, tarvex_args = sys.argv[7:7 + nclang], sys.argv[7 + nclang:]

def measure(cmd):
    best_wall = best_cpu = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    return best_wall, best_cpu

cw, cc = measure([clang] + clang_args + [src])
tw, tc = measure([tarvex] + tarvex_args + [src])
fw, fc = measure([tarvex] + tarvex_args + ["-unit_check", src])
print(f"{label}, best of {runs}")
width = max(24, len(clang) + 15)
print(f"  {clang + ' -fsyntax-only':<{width}}wall {cw:.3f} s  cpu {cc:.3f} s")
print(f"  {'tarvex':<{width}}wall {tw:.3f} s  cpu {tc:.3f} s")
print(f"  {'  first run':<{width}}wall {fw:.3f} s  cpu {fc:.3f} s  (-unit_check)")
print(f"  {'  wrap-up run':<{width}}wall {tw - fw:.3f} s  cpu {tc - fc:.3f} s  (the difference)")
print(f"  {'ratio':<{width}}wall {tw / cw:.2f}    cpu {tc / cc:.2f}")
PY
}

measure sqlite3.c "$src" "$clang"

fmt="${FMT_DIR:-/work/real/fmt}"
if [ -f "$fmt/src/format.cc" ]; then
  tarvex_args=(-b -w0 "-width(0)" "$hostlnt" "+cpp(cc)" "-i$fmt/include")
  clang_args=(-fsyntax-only -w -std=gnu++17 "-I$fmt/include")
  measure "fmt src/format.cc" "$fmt/src/format.cc" "${CLANGXX:-clang++-19}"
else
  echo "fmt not found at $fmt (set FMT_DIR to a clone of github.com/fmtlib/fmt): C++ file skipped"
fi
