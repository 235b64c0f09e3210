#!/usr/bin/env python3
"""Runs every example that a message explanation shows and requires exactly the lines
the explanation shows for it.

Each example is linted as a file of its own with the host configuration, the options
its @example line names and a plain one-line format without module lines, so that the
output is the message lines with their source line and position indicator:

    tarvex -b -v -u -width(0) -format=%t %n: %m host.lnt <options> example.c

An example marked 'pending' waits for its check: it is not run, only counted. An
example marked 'global' is run with the global wrap-up (without -u).

Usage: run_examples.py <tarvex> <host.lnt> <commentary dir> [number...]
"""
import concurrent.futures
import difflib
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', '..', 'src', 'diag', 'catalogue'))
import commentary  # noqa: E402

BASE_OPTIONS = ['-b', '-v', '-width(0)', '-format=%t %n: %m']


def run_example(tarvex, host_lnt, directory, entry, index, example):
    name = 'example_%d_%d%s' % (entry.number, index, example.suffix)
    with open(os.path.join(directory, name), 'w') as f:
        f.write('\n'.join(example.code) + '\n')
    argv = [tarvex] + BASE_OPTIONS + ([] if example.wrapup else ['-u'])
    argv += [host_lnt] + example.options + [name]
    result = subprocess.run(argv, cwd=directory, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=60)
    actual = result.stdout.decode('utf-8', 'replace').rstrip('\n').split('\n')
    if actual == ['']:
        actual = []
    if actual == example.output:
        return None
    diff = difflib.unified_diff(example.output, actual, 'shown', 'printed', lineterm='')
    return '%s: example of %d does not print what it shows:\n  %s\n%s' % (
        example.where, entry.number, ' '.join(argv[1:]), '\n'.join(diff))


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    tarvex, host_lnt, data = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3]
    only = {int(n) for n in argv[4:]}
    try:
        entries = commentary.parse_dir(data)
    except commentary.CommentaryError as e:
        print('error: %s' % e)
        return 1
    jobs, pending = [], 0
    for entry in entries:
        if only and entry.number not in only:
            continue
        for index, example in enumerate(entry.examples, 1):
            if example.pending:
                pending += 1
            else:
                jobs.append((entry, index, example))
    failures = []
    with tempfile.TemporaryDirectory(prefix='tarvex-examples-') as directory:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = [pool.submit(run_example, tarvex, host_lnt, directory, *job) for job in jobs]
            for future in futures:
                problem = future.result()
                if problem:
                    failures.append(problem)
    for problem in failures:
        print(problem)
    print('%d explanations, %d examples: %d run, %d failed, %d wait for their check' % (
        len(entries), len(jobs) + pending, len(jobs), len(failures), pending))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
