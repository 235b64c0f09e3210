"""Writes the long and deep functions of value-tracking-limits.test to standard output.

deep N: N nested if statements, then an uninitialized read after them.
chain N: an else-if chain of N branches, then an uninitialized read.
long N: N statements that update a few variables, then an uninitialized read.
calls N: N functions each calling the next twice, and a caller of the first one that
then reads an uninitialized variable.
"""
import sys

kind, n = sys.argv[1], int(sys.argv[2])
if kind == "calls":
    print(f"static int f{n - 1}(int n) {{ return n; }}")
    for i in range(n - 2, -1, -1):
        print(f"static int f{i}(int n) {{ int r = 0; if (n > 0) r = f{i + 1}(n - 1) + f{i + 1}(n - 2); return r; }}")
    print("int use(void) { int x; int r = f0(30);")
    print("  return r + x; }")
    sys.exit(0)
print("int f(int c) {")
print("  int r = 0;")
if kind == "deep":
    for _ in range(n):
        print("  if (c > 0)")
    print("  r = 1;")
elif kind == "chain":
    print("  if (c == 0) r = 0;")
    for i in range(1, n):
        print(f"  else if (c == {i}) r = {i};")
elif kind == "long":
    print("  int a = c, b = 1;")
    for i in range(n):
        print(f"  if (a > {i}) b = b + 1; else a = a - 1;")
print("  int x;")
print("  return r + x;")
print("}")
