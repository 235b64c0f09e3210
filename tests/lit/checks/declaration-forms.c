// Variadic functions (1916, 9165), inline functions with and without a storage class in C
// (695, 9056), objects declared with the definition of their type (9428; a typedef is no
// object), declarations at file scope that are not extern "C", which in C means internal
// linkage or types (9141), and function declarations at block scope (9108).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e1916 +e9165 +e695 +e9056 +e9428 +e1784 +e9141 +e1707 +e9142 +e9108 +e1798 declaration-forms.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1916:' --implicit-check-not=' 9165:' --implicit-check-not=' 695:' --implicit-check-not=' 9056:' --implicit-check-not=' 9428:' --implicit-check-not=' 1784:' --implicit-check-not=' 9141:' --implicit-check-not=' 1707:' --implicit-check-not=' 9142:' --implicit-check-not=' 9108:' --implicit-check-not=' 1798:' %s
int printf(const char *, ...);
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:4: note 1916: function 'printf(const char *, ...)' is variadic{{$}}
int vsum(int n, ...) { return n; }
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:4: note 1916: function 'vsum(int, ...)' is variadic{{$}}
// CHECK: {{^}}declaration-forms.c:[[@LINE-2]]:4: note 9165: function 'vsum' defined with a variable number of arguments{{$}}
inline int in1(void);
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:11: warning 695: inline function 'in1' declared without storage-class specifier{{$}}
static inline int in2(void) { return 0; }
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:18: note 9141: global declaration of symbol 'in2'{{$}}
// CHECK: {{^}}declaration-forms.c:[[@LINE-2]]:18: note 9056: inline function 'in2' defined with storage-class specifier static{{$}}
extern inline int in3(void) { return 0; }
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:18: note 9056: inline function 'in3' defined with storage-class specifier extern{{$}}
static inline int in4(void);
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:18: note 9141: global declaration of symbol 'in4'{{$}}
struct S { int a; } s;
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:7: note 9141: global declaration of symbol 'S'{{$}}
// CHECK: {{^}}declaration-forms.c:[[@LINE-2]]:7: note 9428: object declared with the definition of struct 'S'{{$}}
struct T { int a; };
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:7: note 9141: global declaration of symbol 'T'{{$}}
enum E { A } e;
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:5: note 9141: global declaration of symbol 'E'{{$}}
// CHECK: {{^}}declaration-forms.c:[[@LINE-2]]:5: note 9428: object declared with the definition of enum 'E'{{$}}
union U { int i; } u, *pu;
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:6: note 9141: global declaration of symbol 'U'{{$}}
// CHECK: {{^}}declaration-forms.c:[[@LINE-2]]:6: note 9428: object declared with the definition of union 'U'{{$}}
typedef struct { int t; } Td;
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:26: note 9141: global declaration of symbol 'Td'{{$}}
int ***p3;
int x;
void g(void);
int main(void) {
  void local(void);
// CHECK: {{^}}declaration-forms.c:[[@LINE-1]]:2: note 9108: function 'local' declared at block scope{{$}}
  int ***lp;
  return 0;
}
