// "??" that makes no trigraph (585), trigraphs while trigraphs are off (584 with the
// third character), digraphs (9102), a line splice that makes the first token of a
// line (798) and a backslash in a #define that ends no line (691).
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e585 +e584 +e9102 +e798 +e691 character-checks.c | FileCheck --implicit-check-not=585 --implicit-check-not=584 --implicit-check-not=9102 --implicit-check-not=798 --implicit-check-not=691 %s
const char *s = "what??";
// CHECK: character-checks.c  [[#@LINE-1]]  warning 585: the sequence (??") is not a valid trigraph sequence
const char *t = "a?? b";
// CHECK-NEXT: character-checks.c  [[#@LINE-1]]  warning 585: the sequence (?? ) is not a valid trigraph sequence
const char *u = "x??=y";
// CHECK-NEXT: character-checks.c  [[#@LINE-1]]  warning 584: trigraph sequence (??=) detected
int a <: 3 :>;
// CHECK-NEXT: character-checks.c  [[#@LINE-1]]  note 9102: possible digraph sequence: '<:'
// CHECK-NEXT: character-checks.c  [[#@LINE-2]]  note 9102: possible digraph sequence: ':>'
int f(void) <% return 0; %>
// CHECK-NEXT: character-checks.c  [[#@LINE-1]]  note 9102: possible digraph sequence: '<%'
// CHECK-NEXT: character-checks.c  [[#@LINE-2]]  note 9102: possible digraph sequence: '%>'
int b = 1 << 2, c = 3 <= 4, d = 5 % 2; // must not fire
\
int e;
// CHECK-NEXT: character-checks.c  [[#@LINE-2]]  info 798: redundant char '\'
int g = 1 + \
  2; // must not fire: not the first token of its line
#define SPLICED 1 \
  + 2
#define STRAY a \ b
// CHECK-NEXT: character-checks.c  [[#@LINE-1]]  warning 691: suspicious use of backslash
#define TWICE(x) x \\ x
// CHECK-NEXT: character-checks.c  [[#@LINE-1]]  warning 691: suspicious use of backslash
// CHECK-NEXT: character-checks.c  [[#@LINE-2]]  warning 691: suspicious use of backslash
#define NAMED(x) x##\u00C0 "\\" '\\' // must not fire: a universal character name, literals
int tail; // must not fire: after the #define's line
#if 0
#define HIDDEN a \ b
const char *never = "??";
int h <: 1 :>;
#endif
