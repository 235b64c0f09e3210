"""Checks that every message line of a run names the module whose "--- Module:" line
came last, and that each module of the first run appears exactly once before the wrap-up."""
import re
import sys

current = None
seen = []
bad = []
for line in sys.stdin:
    line = line.rstrip("\n")
    if line.startswith("--- Global Wrap-up"):
        break
    m = re.match(r"--- Module:\s+(\S+)", line)
    if m:
        current = m.group(1)
        seen.append(current)
        continue
    m = re.match(r"(\S+\.c)\s+\d+\s+(error|warning|info|note)", line)
    if m and m.group(1) != current:
        bad.append(line)
if bad:
    print("messages outside their module block:\n" + "\n".join(bad))
    sys.exit(1)
if len(seen) != len(set(seen)):
    print("a module block was split: " + " ".join(seen))
    sys.exit(1)
print("modules: %d" % len(seen))
