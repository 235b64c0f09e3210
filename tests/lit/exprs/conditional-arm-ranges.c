// A conditional operator whose true arm has no known bits (an assignment, the common operand
// of `a ?: b`) may take any value of its type, not only the false arm's: comparisons of it
// against constants are neither out of range (650) nor decided (587, 685). An arm whose bits
// are known still decides them.
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e650 +e587 +e685 conditional-arm-ranges.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 650:' --implicit-check-not=' 587:' --implicit-check-not=' 685:' %s

struct item { int type; };

/* A flag set in place when the item has one, as a macro of a JSON library does. */
#define SET_FLAG(o, on) (((o) != 0 && ((o)->type & 3)) ? (o)->type = ((o)->type & ~3) | ((on) ? 2 : 1) : 0)

int assigned(struct item *o, int c, int v) {
  int r = 0;
  r += SET_FLAG(o, 1) == 2;
  r += SET_FLAG(o, 0) == 1;
  r += SET_FLAG(o, 1) == 0;
  r += (c ? (o->type = v) : 0) > 100;
  r += (c ? (o->type = v) : 0) != 7;
  return r;
}

int common_operand(struct item *o) {
  int r = 0;
  r += (o->type ?: 0) == 2;
  r += (o->type ?: 1) < 5;
  return r;
}

int known_arms(int c, unsigned char uc, struct item *o) {
  int r = 0;
  /* Both arms have known bits: the test is still decided. */
  r += (c ? uc : 0) == 300;
// CHECK: {{^}}conditional-arm-ranges.c:[[@LINE-1]]:20: warning 650: constant '300' out of range for operator '=='{{$}}
// CHECK: {{^}}conditional-arm-ranges.c:[[@LINE-2]]:20: warning 587: predicate '==' can be pre-determined and always evaluates to false{{$}}
  r += (c ? 1 : 2) > 3;
// CHECK: {{^}}conditional-arm-ranges.c:[[@LINE-1]]:19: warning 650: constant '3' out of range for operator '>'{{$}}
// CHECK: {{^}}conditional-arm-ranges.c:[[@LINE-2]]:19: warning 587: predicate '>' can be pre-determined and always evaluates to false{{$}}
// CHECK: {{^}}conditional-arm-ranges.c:[[@LINE-3]]:19: warning 685: relational operator '>' always evaluates to 'false'{{$}}
  /* A false arm without known bits leaves the type's range. */
  r += (c ? 0 : (o->type = uc)) == 2;
  return r;
}
