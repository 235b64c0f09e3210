"""Reads the message explanations kept under commentary/.

Each file there holds the explanations of one range of message numbers and is named
after it ("0500-0599.txt"). Lines that begin in column 0 with '@' are directives, the
other lines are the explanation's text as -help shows it:

  @@ N                 starts the explanation of message number N
  @example [pending] [global] [.c|.cpp] [option...]
                       the next block indented by four blanks is example code; it is
                       linted as a file of that suffix (.c when none is named) with the
                       options given, each of which the explanation's text must name;
                       'pending' marks an example whose check is not built yet, 'global'
                       one whose messages come from the global wrap-up
  @output              the next block indented by four blanks is exactly what Tarvex
                       prints for the example above it (message lines with their
                       source line and position indicator)
  @# ...               a comment for the people who edit the file; never shown

Texts are ASCII; prose lines (those not indented) are at most PROSE_WIDTH columns.
"""
import os
import re
import shlex

PROSE_WIDTH = 74
FILE_RE = re.compile(r'^(\d{4})-(\d{4})\.txt$')


class CommentaryError(Exception):
    pass


class Example:
    def __init__(self, where, suffix, options, pending, wrapup):
        self.where = where          # "file:line" of the @example directive
        self.suffix = suffix
        self.options = options
        self.pending = pending
        self.wrapup = wrapup
        self.code_at = None         # index into the entry's lines where the code starts
        self.output_at = None       # and where the expected output starts
        self.code = []
        self.output = []


class Entry:
    def __init__(self, number, where):
        self.number = number
        self.where = where
        self.lines = []
        self.examples = []

    @property
    def text(self):
        return '\n'.join(self.lines)


def _block_after(lines, i):
    """The block indented by four blanks that starts at or after line i (skipping empty
    lines), without its indentation; and the index after it."""
    while i < len(lines) and lines[i] == '':
        i += 1
    block = []
    while i < len(lines) and (lines[i].startswith('    ') or lines[i] == ''):
        block.append(lines[i][4:])
        i += 1
    while block and block[-1] == '':
        block.pop()
    return block, i


def parse_file(path):
    name = os.path.basename(path)
    m = FILE_RE.match(name)
    if not m:
        raise CommentaryError('%s: file name is not of the form NNNN-MMMM.txt' % path)
    low, high = int(m.group(1)), int(m.group(2))
    with open(path, 'rb') as f:
        raw = f.read()
    try:
        content = raw.decode('ascii')
    except UnicodeDecodeError as e:
        raise CommentaryError('%s: byte %d is not ASCII' % (path, e.start))
    entries = []
    entry = None
    for lineno, line in enumerate(content.split('\n'), 1):
        where = '%s:%d' % (path, lineno)
        line = line.rstrip(' ')
        if '\t' in line or '\r' in line:
            raise CommentaryError('%s: tabs and carriage returns are not allowed' % where)
        if line.startswith('@#'):
            continue
        if line.startswith('@@'):
            fields = line[2:].split()
            if len(fields) != 1 or not fields[0].isdigit():
                raise CommentaryError('%s: expected "@@ number"' % where)
            number = int(fields[0])
            if not low <= number <= high:
                raise CommentaryError('%s: %d lies outside the range of %s' % (where, number, name))
            if entries and number <= entries[-1].number:
                raise CommentaryError('%s: %d does not follow %d' % (where, number, entries[-1].number))
            entry = Entry(number, where)
            entries.append(entry)
            continue
        if entry is None:
            if line:
                raise CommentaryError('%s: text before the first "@@ number"' % where)
            continue
        if line.startswith('@'):
            words = line[1:].split(None, 1)
            kind = words[0] if words else ''
            rest = words[1] if len(words) > 1 else ''
            if kind == 'example':
                args = shlex.split(rest)
                pending, wrapup = 'pending' in args, 'global' in args
                args = [a for a in args if a not in ('pending', 'global')]
                suffix = '.c'
                if args and args[0] in ('.c', '.cpp'):
                    suffix = args.pop(0)
                example = Example(where, suffix, args, pending, wrapup)
                example.code_at = len(entry.lines)
                entry.examples.append(example)
            elif kind == 'output' and not rest:
                if not entry.examples or entry.examples[-1].output_at is not None:
                    raise CommentaryError('%s: @output without an @example before it' % where)
                entry.examples[-1].output_at = len(entry.lines)
            else:
                raise CommentaryError('%s: unknown directive "%s"' % (where, line))
            continue
        if line and not line.startswith('    ') and len(line) > PROSE_WIDTH:
            raise CommentaryError('%s: prose line longer than %d columns' % (where, PROSE_WIDTH))
        entry.lines.append(line)
    for entry in entries:
        _finish(entry)
    return entries


def _finish(entry):
    for example in entry.examples:
        if example.output_at is None:
            raise CommentaryError('%s: @example without @output' % example.where)
        # The code ends where the @output directive stood, even without prose between.
        example.code, _ = _block_after(entry.lines[:example.output_at], example.code_at)
        example.output, _ = _block_after(entry.lines, example.output_at)
        if not example.code:
            raise CommentaryError('%s: no indented code follows @example' % example.where)
        if not example.output:
            raise CommentaryError('%s: no indented lines follow @output' % example.where)
        text = entry.text
        for option in example.options:
            if option not in text:
                raise CommentaryError('%s: the text does not name the option %s' % (example.where, option))
    # Leading empty lines are dropped, and trailing ones: a text ends without a line break.
    first = 0
    while first < len(entry.lines) and entry.lines[first] == '':
        first += 1
    entry.lines = entry.lines[first:]
    while entry.lines and entry.lines[-1] == '':
        entry.lines.pop()
    if not entry.lines:
        raise CommentaryError('%s: explanation of %d is empty' % (entry.where, entry.number))


def parse_dir(directory):
    """All explanations under directory, in ascending number order."""
    entries = []
    for name in sorted(os.listdir(directory)):
        if name.endswith('.txt'):
            entries.extend(parse_file(os.path.join(directory, name)))
    entries.sort(key=lambda e: e.number)
    for a, b in zip(entries, entries[1:]):
        if a.number == b.number:
            raise CommentaryError('%s: %d is explained twice (also %s)' % (b.where, b.number, a.where))
    return entries
