#!/usr/bin/env python3
"""Generates the clang side of the message catalogue from the installed clang headers.

Reads clang's Diagnostic*Kinds.inc tables and the catalogue's .def files, checks that
they agree, and writes into the output directory:
  ClangDiagnosticTable.inc  one entry per clang diagnostic, in ID order:
                            TRVX_CLANG_DIAG(Name, Class, Severity, "stock text", "group")
  SystemDiagnosticIDs.inc   TRVX_SYSTEM_DIAG(Name) for every record clang does not have,
                            in registration order (SystemMessages.def, then the records of
                            FrontEndMessages.def that clang lacks).

Usage: gen_clang_diags.py <clang Basic include dir> <catalogue source dir> <output dir>
"""
import os
import re
import sys

# Clang's diagnostic components in ID order (clang::diag::DIAG_START_*).
COMPONENTS = ['Common', 'Driver', 'Frontend', 'Serialization', 'Lex', 'Parse', 'AST',
              'Comment', 'CrossTU', 'Sema', 'Analysis', 'Refactoring', 'InstallAPI']

DIAG_RE = re.compile(
    r'^DIAG\((\w+), CLASS_(\w+), \(unsigned\)diag::Severity::(\w+), '
    r'((?:"(?:[^"\\]|\\.)*"\s*)+), (\d+), SFINAE_\w+, \w+, \w+, \w+, \w+, \d+\)$', re.M)
STR_RE = re.compile(r'"((?:[^"\\]|\\.)*)"')
DEF_RE = re.compile(r'^(TRVX_\w+)\((\w+)(?:, (\w+))?', re.M)


def fail(msg):
    sys.stderr.write('gen_clang_diags.py: error: %s\n' % msg)
    sys.exit(1)


GROUP_RE = re.compile(r'^DIAG_ENTRY\(\w+ /\* (.*?) \*/,', re.M)


def read_groups(include_dir):
    """Warning-option group names, indexed as the DIAG rows' group column."""
    text = open(os.path.join(include_dir, 'DiagnosticGroups.inc'), encoding='utf-8').read()
    return GROUP_RE.findall(text)


def read_clang(include_dir):
    groups = read_groups(include_dir)
    diags = []
    for comp in COMPONENTS:
        path = os.path.join(include_dir, 'Diagnostic%sKinds.inc' % comp)
        text = open(path, encoding='utf-8').read()
        rows = DIAG_RE.findall(text)
        if text.count('\nDIAG(') != len(rows):
            fail('%s: %d DIAG rows, %d understood' % (path, text.count('\nDIAG('), len(rows)))
        for name, cls, sev, desc, group in rows:
            stock = ''.join(STR_RE.findall(desc))
            group = int(group)
            if group >= len(groups):
                fail('%s: %s names warning group %d of %d' % (path, name, group, len(groups)))
            # Group 0 is the unnamed root: no -W option.
            diags.append((name, cls.capitalize(), sev, stock, groups[group] if group else ''))
    return diags


def read_def(path):
    """(macro, first argument, second argument) per record line of a .def file."""
    text = open(path, encoding='utf-8').read()
    return [m.groups() for m in DEF_RE.finditer(text)
            if not m.group(1).startswith('TRVX_FRONTEND_MESSAGE(Name')]


def main():
    if len(sys.argv) != 4:
        fail('usage: gen_clang_diags.py <clang include dir> <catalogue dir> <output dir>')
    include_dir, src_dir, out_dir = sys.argv[1:]
    clang = read_clang(include_dir)
    clang_names = {d[0] for d in clang}

    system = []
    seen = set()

    def add_system(name):
        if name in seen:
            fail('record %s defined twice' % name)
        seen.add(name)
        system.append(name)

    for macro, name, _ in read_def(os.path.join(src_dir, 'SystemMessages.def')):
        if macro in ('TRVX_MESSAGE', 'TRVX_MESSAGE_STOCK'):
            add_system(name)

    frontend_names = set()
    for macro, name, _ in read_def(os.path.join(src_dir, 'FrontEndMessages.def')):
        if name in frontend_names:
            fail('front-end record %s defined twice' % name)
        frontend_names.add(name)
        if macro == 'TRVX_FRONTEND_MESSAGE':
            if name not in clang_names:
                fail('FrontEndMessages.def: clang has no diagnostic %s' % name)
        elif macro == 'TRVX_FRONTEND_LINT_MESSAGE':
            if name not in clang_names:
                add_system(name)
        elif macro == 'TRVX_FRONTEND_SPLIT':
            if name in clang_names:
                fail('FrontEndMessages.def: %s exists in clang; it cannot be split off' % name)
            add_system(name)
        elif macro not in ('TRVX_FRONTEND_MESSAGE',):
            fail('FrontEndMessages.def: unknown macro %s' % macro)
    # The split records name their clang source in the last column.
    split_text = open(os.path.join(src_dir, 'FrontEndMessages.def'), encoding='utf-8').read()
    for source in re.findall(r'^TRVX_FRONTEND_SPLIT\(.*, (\w+)\)$', split_text, re.M):
        if source not in clang_names:
            fail('FrontEndMessages.def: split source %s is not a clang diagnostic' % source)

    for macro, old, new in read_def(os.path.join(src_dir, 'ClangRenames.def')):
        if old in clang_names or new not in clang_names:
            fail('ClangRenames.def: %s -> %s does not rename a clang diagnostic' % (old, new))

    expected = 4001
    for macro, number, name in read_def(os.path.join(src_dir, 'ClangErrors.def')):
        if int(number) != expected:
            fail('ClangErrors.def: entry %s carries %s, expected %d' % (name, number, expected))
        expected += 1
        if macro == 'TRVX_CLANG_ERROR' and name not in clang_names:
            fail('ClangErrors.def: clang has no diagnostic %s (mark it retired)' % name)
        if macro == 'TRVX_CLANG_ERROR_RETIRED' and name in clang_names:
            fail('ClangErrors.def: %s is marked retired but clang has it' % name)

    os.makedirs(out_dir, exist_ok=True)
    write_if_changed(os.path.join(out_dir, 'ClangDiagnosticTable.inc'),
                     '// Generated by gen_clang_diags.py from clang\'s Diagnostic*Kinds.inc.\n' +
                     ''.join('TRVX_CLANG_DIAG(%s, %s, %s, "%s", "%s")\n' % d for d in clang))
    write_if_changed(os.path.join(out_dir, 'SystemDiagnosticIDs.inc'),
                     '// Generated by gen_clang_diags.py: records clang does not have.\n' +
                     ''.join('TRVX_SYSTEM_DIAG(%s)\n' % n for n in system))


def write_if_changed(path, text):
    if os.path.exists(path) and open(path, encoding='utf-8').read() == text:
        return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
