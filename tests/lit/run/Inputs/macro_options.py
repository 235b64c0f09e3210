"""Writes every macro that `CLANG -dM -E` predefines for C17 as an option file of -d and -D
options (macros.lnt) and a module (check.c) that asserts, for each macro, the text clang
itself gives its expansion. Prints the number of macros.

    macro_options.py CLANG OUTDIR
"""
import os
import re
import subprocess
import sys

clang, out = sys.argv[1], sys.argv[2]
std = ["-x", "c", "-std=gnu17"]
dm = subprocess.run([clang, *std, "-dM", "-E", "-"], stdin=subprocess.DEVNULL,
                    capture_output=True, text=True, check=True).stdout
macros = [re.match(r"#define (\S+) ?(.*)$", line).groups() for line in dm.splitlines()]

options = []
for name, value in macros:
    if '"' in value:
        options.append(f"-D{name}={value}")       # string literals keep their quotes
    elif " " in value:
        options.append(f'-d{name}="{value}"')     # the quotes only group the blanks
    else:
        options.append(f"-d{name}={value}")
with open(os.path.join(out, "macros.lnt"), "w") as f:
    f.write("\n".join(options) + "\n")

# The expected text of each expansion, as clang's own stringizing gives it.
stringize = "#define TARVEX_STR(...) TARVEX_STR_(__VA_ARGS__)\n#define TARVEX_STR_(...) #__VA_ARGS__\n"
probe = stringize + "".join(f"TARVEX_STR({name})\n" for name, _ in macros)
expected = subprocess.run([clang, *std, "-E", "-P", "-"], input=probe, capture_output=True,
                          text=True, check=True).stdout.split("\n")
expected = [line for line in expected if line.strip()]
assert len(expected) == len(macros), (len(expected), len(macros))
with open(os.path.join(out, "check.c"), "w") as f:
    f.write(stringize)
    for (name, _), text in zip(macros, expected):
        f.write(f'_Static_assert(__builtin_strcmp(TARVEX_STR({name}), {text}) == 0, "{name}");\n')
print(f"{len(macros)} macros")
