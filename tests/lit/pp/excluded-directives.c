// A directive whose word names no directive, inside a region that a conditional
// excludes, is worth a note; known words and the directives that open and close the
// region are not. The region is read as the lexer reads it: a '#' inside a comment or
// after a line splice begins no directive, a digraph '%:' does.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e9160 excluded-directives.c | FileCheck --implicit-check-not=9160 %s
#if 0
// CHECK: excluded-directives.c  [[#@LINE+1]]  note 9160: unknown preprocessor directive 'warning' in conditionally excluded region
#warning not now
#define X 1
#  if 1
// CHECK: excluded-directives.c  [[#@LINE+1]]  note 9160: unknown preprocessor directive 'foo' in conditionally excluded region
#foo
#  endif
#elif 0
// CHECK: excluded-directives.c  [[#@LINE+1]]  note 9160: unknown preprocessor directive 'include_next' in conditionally excluded region
#include_next <x.h>
#else
#endif
#ifdef NOT_DEFINED
#
#define Z 3
// The word after the digraph of '#'; a '#' inside a comment or a string is no directive.
// CHECK: excluded-directives.c  [[#@LINE+1]]  note 9160: unknown preprocessor directive 'baz' in conditionally excluded region
%: baz
%:define Y 2 /* a # of things
#qux */
char *s = "#quux";
# 12 "x.c"
#endif
#if 0
int a; /* a comment over lines
#inside the comment
*/
// CHECK: excluded-directives.c  [[#@LINE+1]]  note 9160: unknown preprocessor directive 'after_comment' in conditionally excluded region
#after_comment
int b = 1 ? 2 : 3;
const char *s = "text \
#continued";
int d; // a line comment \
#continued_comment
// CHECK: excluded-directives.c  [[#@LINE+1]]  note 9160: unknown preprocessor directive 'digraph' in conditionally excluded region
  %:digraph
#endif
int x;
