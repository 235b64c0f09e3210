// Operands that a built-in ~, +, -, shift or bitwise operator cannot take: the message
// says which operator and, for shifts, which operand. Vectors and floating operands of a
// bitwise operator keep the generic error 5803.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 operand-type-errors.c | FileCheck --implicit-check-not=error %s
struct S { int a; } s, t;
typedef float v2f __attribute__((vector_size(8)));
void f(double d, int *p, int *q, float fl, _Complex int ci, v2f v) {
  (void)~d;
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 51: expected integral type for bitwise complement operator
  (void)~p;
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 51: expected integral type for bitwise complement operator
  (void)~ci; // must not fire: the front end accepts ~ on a complex integer
  (void)(p + q);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 56: pointer addition requires an integral type
  (void)(1.5 + p);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 56: pointer addition requires an integral type
  p += 1.0;
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 56: pointer addition requires an integral type
  (void)(s + 1);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 56: operands to addition must be scalar
  (void)(1 - p);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 56: operands to subtraction must be scalar
  (void)(p - 1.0);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 56: operands to subtraction must be scalar
  (void)(1.0 << 2.0);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 60: value to be shifted must be an integer
  // CHECK-NEXT: operand-type-errors.c  [[#@LINE-2]]  error 59: number of bits to shift by must be an integer
  (void)(1.0 << 2);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 60: value to be shifted must be an integer
  (void)(1 >> 2.0);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 59: number of bits to shift by must be an integer
  fl <<= 1.0;
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 60: value to be shifted must be an integer
  // CHECK-NEXT: operand-type-errors.c  [[#@LINE-2]]  error 59: number of bits to shift by must be an integer
  (void)(1.0 & 1);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 5803: invalid operands to binary expression ('double' and 'int')
  (void)(p & 1);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 57: operands to bitwise operator must be integral
  (void)(s | t);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 57: operands to bitwise operator must be integral
  p ^= q;
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 57: operands to bitwise operator must be integral
  (void)(v & v);
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 5803: invalid operands to binary expression ('v2f' (vector of 2 'float' values) and 'v2f')
  (void)(s * 2); // another operator keeps the generic error
  // CHECK: operand-type-errors.c  [[#@LINE-1]]  error 5803: invalid operands to binary expression ('struct S' and 'int')
#if 0
  (void)(p & 1);
#endif
}
