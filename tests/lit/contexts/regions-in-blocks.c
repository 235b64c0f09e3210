// A lint comment inside a function body governs the statements after it, in the block it
// stands in and in the blocks around it, and so does one in a file included inside a
// block.
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' '-format=%%f:%%l: %%n %%m' -e2701 -e891 -e752 -e714 -e765 -e526 regions-in-blocks.c | FileCheck --implicit-check-not=534 %s
int g(void);
int h(int v);
void f(int a) {
  g();
  {
    g();
    /*lint -e534 */
    g();
    if (a) {
      g();
      /*lint +e534 */
      g();
    }
    g();
  }
  g();
  for (;;) {
#include "Inputs/regions-in-blocks.h"
    g();
    break;
  }
  g();
  while (a--) {
    g(); /*lint +e534 */ g(); /*lint -e534 */ g();
  }
  g();
}
// CHECK: regions-in-blocks.c:8: 534 ignoring return value of function 'g'
// CHECK: regions-in-blocks.c:10: 534 ignoring return value of function 'g'
// CHECK: regions-in-blocks.c:16: 534 ignoring return value of function 'g'
// CHECK: regions-in-blocks.c:18: 534 ignoring return value of function 'g'
// CHECK: regions-in-blocks.c:20: 534 ignoring return value of function 'g'
// CHECK: Inputs/regions-in-blocks.h:1: 534 ignoring return value of function 'g'
// CHECK: regions-in-blocks.c:28: 534 ignoring return value of function 'g'
