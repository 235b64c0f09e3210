#!/usr/bin/env python3
"""Lists the message numbers of the catalogue that still lack an explanation.

Runs the unit test that walks the whole catalogue and prints its list.
Usage: scripts/commentary-missing.py [build dir]
"""
import os
import re
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'build')
result = subprocess.run([os.path.join(build, 'tests', 'unit_diag'), '--gtest_also_run_disabled_tests',
                         '--gtest_filter=CommentaryCoverage.*'], stdout=subprocess.PIPE, text=True)
for line in result.stdout.splitlines():
    if line.startswith('missing ') or re.match(r'^\d+ numbers lack', line):
        print(line[len('missing '):] if line.startswith('missing ') else line)
