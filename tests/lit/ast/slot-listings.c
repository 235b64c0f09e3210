// The walk's checks follow the regions it goes back and forth between: each region
// silences another set of the messages of checks that act on some operators (574), some
// conversions (653), some names (641) or any statement (534), and the sets come back, so
// that the walk meets more sets than it keeps the checks of and again those it kept.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%l:\s%%n' -e2701 -e737 -e891 slot-listings.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 574' --implicit-check-not=' 653' --implicit-check-not=' 641' --implicit-check-not=' 534' %s

int f(void);
enum color { red, green };
#define ALL(n)                                                                           \
  int a##n(int s, unsigned u) { return s < u; }                                          \
  double b##n(int x, int y) { return x / y; }                                            \
  void c##n(void) { f(); }                                                               \
  int d##n(void) { return green; }

ALL(1)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 653{{$}}
// CHECK: {{^}}[[@LINE-3]]: 534{{$}}
// CHECK: {{^}}[[@LINE-4]]: 641{{$}}
/*lint -e574 */
ALL(2)
// CHECK: {{^}}[[@LINE-1]]: 653{{$}}
// CHECK: {{^}}[[@LINE-2]]: 534{{$}}
// CHECK: {{^}}[[@LINE-3]]: 641{{$}}
/*lint +e574 -e653 */
ALL(3)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 534{{$}}
// CHECK: {{^}}[[@LINE-3]]: 641{{$}}
/*lint +e653 -e534 */
ALL(4)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 653{{$}}
// CHECK: {{^}}[[@LINE-3]]: 641{{$}}
/*lint +e534 -e641 */
ALL(5)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 653{{$}}
// CHECK: {{^}}[[@LINE-3]]: 534{{$}}
/*lint -e574 -e653 -e534 */
ALL(6)
/*lint +e574 +e653 +e534 +e641 */
ALL(7)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 653{{$}}
// CHECK: {{^}}[[@LINE-3]]: 534{{$}}
// CHECK: {{^}}[[@LINE-4]]: 641{{$}}
/*lint -e653 */
ALL(8)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 534{{$}}
// CHECK: {{^}}[[@LINE-3]]: 641{{$}}
/*lint +e653 -e574 */
ALL(9)
// CHECK: {{^}}[[@LINE-1]]: 653{{$}}
// CHECK: {{^}}[[@LINE-2]]: 534{{$}}
// CHECK: {{^}}[[@LINE-3]]: 641{{$}}
/*lint +e574 */
ALL(10)
// CHECK: {{^}}[[@LINE-1]]: 574{{$}}
// CHECK: {{^}}[[@LINE-2]]: 653{{$}}
// CHECK: {{^}}[[@LINE-3]]: 534{{$}}
// CHECK: {{^}}[[@LINE-4]]: 641{{$}}
