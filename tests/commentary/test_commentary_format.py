#!/usr/bin/env python3
"""The reader of the explanation files: what it keeps, what it shows and what it refuses."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                '..', '..', 'src', 'diag', 'catalogue'))
import commentary  # noqa: E402


class CommentaryFormat(unittest.TestCase):
    def parse(self, text, name='0500-0599.txt'):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, name)
            with open(path, 'wb') as f:
                f.write(text.encode('latin-1'))
            return commentary.parse_dir(directory)

    def refused(self, text, fragment, name='0500-0599.txt'):
        with self.assertRaises(commentary.CommentaryError) as caught:
            self.parse(text, name)
        self.assertIn(fragment, str(caught.exception))

    def test_directives_stay_out_of_the_text(self):
        entries = self.parse(
            '@# a note for editors\n\n'
            '@@ 529\nA local is never used. With -e715:\n\n'
            '@example pending .cpp -e715\n'
            '    void f() {\n\n        int n;\n    }\n\n'
            'will yield:\n\n@output\n    warning 529: x\n        int n;\n\n\n'
            '@@ 530\nSecond.\n')
        self.assertEqual([e.number for e in entries], [529, 530])
        first = entries[0]
        self.assertEqual(first.text, 'A local is never used. With -e715:\n\n'
                                     '    void f() {\n\n        int n;\n    }\n\n'
                                     'will yield:\n\n    warning 529: x\n        int n;')
        example = first.examples[0]
        self.assertEqual((example.suffix, example.options, example.pending, example.wrapup),
                         ('.cpp', ['-e715'], True, False))
        self.assertEqual(example.code, ['void f() {', '', '    int n;', '}'])
        self.assertEqual(example.output, ['warning 529: x', '    int n;'])
        self.assertEqual(entries[1].text, 'Second.')

    def test_global_example_defaults_to_c(self):
        entry = self.parse('@@ 529\nx\n@example global\n    int x;\n@output\n    y\n')[0]
        self.assertEqual((entry.examples[0].suffix, entry.examples[0].wrapup), ('.c', True))

    def test_refusals(self):
        cases = [
            ('@@ 600\nx\n', 'outside the range'),
            ('@@ 530\nx\n@@ 529\ny\n', 'does not follow'),
            ('@@ 529\n\n', 'is empty'),
            ('text\n@@ 529\nx\n', 'before the first'),
            ('@@ x\n', 'expected "@@ number"'),
            ('@@ 529\nx\n@sample\n', 'unknown directive'),
            ('@@ 529\nx\n@output\n    y\n', '@output without an @example'),
            ('@@ 529\nx\n@example\n    int x;\n', '@example without @output'),
            ('@@ 529\nx\n@example\n@output\n    y\n', 'no indented code'),
            ('@@ 529\nx\n@example -e715\n    int x;\n@output\n    y\n', 'does not name the option -e715'),
            ('@@ 529\n' + 'x' * 75 + '\n', 'longer than'),
            ('@@ 529\ncaf\xe9\n', 'not ASCII'),
            ('@@ 529\n\tx\n', 'tabs'),
        ]
        for text, fragment in cases:
            with self.subTest(text=text):
                self.refused(text, fragment)
        self.refused('@@ 529\nx\n', 'NNNN-MMMM', name='notes.txt')

    def test_a_number_explained_in_two_files(self):
        with tempfile.TemporaryDirectory() as directory:
            for name in ('0500-0599.txt', '0529-0529.txt'):
                with open(os.path.join(directory, name), 'w') as f:
                    f.write('@@ 529\nx\n')
            with self.assertRaises(commentary.CommentaryError) as caught:
                commentary.parse_dir(directory)
            self.assertIn('explained twice', str(caught.exception))


if __name__ == '__main__':
    unittest.main()
