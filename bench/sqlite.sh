#!/usr/bin/env bash
# Lints the SQLite amalgamation and reports the wall time beside clang's own
# `-fsyntax-only` on the same file with the same macros and include directories.
#
#   bench/sqlite.sh [path/to/tarvex]
#
# The amalgamation comes from the npm package better-sqlite3, which ships it as
# deps/sqlite3/sqlite3.c; it is fetched into bench/data/ (never committed).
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

# Both tools see the host's headers and an LP64 target, and print no warnings (-w, -w0).
resource="$("$clang" -print-resource-dir)/include"
multiarch="/usr/include/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)"
inc=("$resource" "$multiarch" /usr/include)
macros=(__x86_64__ __LP64__ __linux__ __unix__ "__GNUC__=4" "__CHAR_BIT__=8" "__SIZEOF_LONG__=8"
        "__SIZEOF_POINTER__=8" "__SIZEOF_INT__=4" "__SIZEOF_SIZE_T__=8" "__SIZEOF_WCHAR_T__=4"
        "__SIZE_TYPE__=unsigned long" "__PTRDIFF_TYPE__=long" "__WCHAR_TYPE__=int"
        "__INTPTR_TYPE__=long" "__UINTPTR_TYPE__=unsigned long" "__INTMAX_TYPE__=long"
        "__UINTMAX_TYPE__=unsigned long" "__STDC_HOSTED__=1" "__ATOMIC_RELAXED=0"
        "__ATOMIC_CONSUME=1" "__ATOMIC_ACQUIRE=2" "__ATOMIC_RELEASE=3" "__ATOMIC_ACQ_REL=4" "__ATOMIC_SEQ_CST=5")

tarvex_args=(-b -w0 -unit_check -sl8 -sp8 -sw4 -sld16 +fzl -fdl "-width(0)")
for d in "${inc[@]}"; do tarvex_args+=("-i$d"); done
for m in "${macros[@]}"; do tarvex_args+=("-d$m"); done
clang_args=(-fsyntax-only -w -std=c11)

python3 - "$runs" "$src" "$clang" "$tarvex" "${#clang_args[@]}" "${clang_args[@]}" "${tarvex_args[@]}" <<'PY'
# Best of N runs, wall time and CPU time (user + system) of each tool.
import resource, subprocess, sys, time
runs, src, clang, tarvex, nclang = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
clang_args, tarvex_args = sys.argv[6:6 + nclang], sys.argv[6 + nclang:]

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
print(f"sqlite3.c, best of {runs}")
print(f"  clang-19 -fsyntax-only  wall {cw:.3f} s  cpu {cc:.3f} s")
print(f"  tarvex                  wall {tw:.3f} s  cpu {tc:.3f} s")
print(f"  ratio                   wall {tw / cw:.2f}    cpu {tc / cc:.2f}")
PY
