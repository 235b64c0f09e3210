// Excessive right shifts (572) of values whose bits are known only within two estimates:
// a sum may carry into one more bit, and a left shift by an unknown amount may move its
// bits anywhere in its range. Only a count that reaches the upper estimate shifts every
// bit out.
// RUN: cd %S && not %tarvex -h1 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e572 shift-precision-estimates.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 572:' %s
unsigned estimates(unsigned char a, unsigned char b, unsigned short s, unsigned k, const unsigned char *w) {
  unsigned t = 0;
  /* The carry of two bytes, halving a power of two, a byte moved up by up to 3 bits. */
  t += (unsigned)(a + b) >> 8;
  t += (1 << w[k]) >> 1;
  t += (1u << k) >> 1;
  t += (a << (k & 3)) >> 8;
  t += (unsigned)(s + 1u) >> 16;
  /* Past the upper estimate: nothing is left. */
  t += ((unsigned)a + b) >> 9;
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 9 shifted right by 9){{$}}
  t += (a + b) >> 9;
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 9 shifted right by 9){{$}}
  t += (a << (k & 3)) >> 12;
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 12 shifted right by 12){{$}}
  t += (k & 1) >> 1;
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 1 shifted right by 1){{$}}
  /* A product of two bytes is below 2 to the 16th: its sign bit aside, 16 bits. */
  t += (a * b) >> 16;
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 16 shifted right by 16){{$}}
  return t;
}

/* A left operand known to be zero has no bit to shift out; one known bit has. */
enum { SIZE_SHIFT = 2, NO_SIZE = 0 };
#define SCALED(n) ((n) >> SIZE_SHIFT)
static const unsigned char scaled[] = { 0 >> SIZE_SHIFT, 16 >> SIZE_SHIFT, SCALED(0), NO_SIZE >> 1 };
unsigned zeros(unsigned k) {
  unsigned t = scaled[k & 3];
  t += 0u >> 3;
  t += (k & 0) >> 1;
  t += 1 >> SIZE_SHIFT;
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 2 shifted right by 2){{$}}
  t += SCALED(1);
// CHECK: {{^}}shift-precision-estimates.c:[[@LINE-1]]:7: warning 572: excessive shift value (precision 2 shifted right by 2){{$}}
  return t;
}
