// One function declaration at a time: old-style forms (936, 937), the parameter before an
// ellipsis (579), pointers to void (9401, 9402), repeated parameter types (9403) and void
// functions whose body has no effect outside (9175).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e1731 +e1906 +e1727 +e1728 +e936 +e937 +e579 +e9401 +e9402 +e9403 +e9444 +e9445 +e9446 +e1771 +e9404 +e9405 +e9406 +e9410 +e9411 +e9412 +e9407 +e9408 +e9409 +e9175  function-declarations.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1731:' --implicit-check-not=' 1906:' --implicit-check-not=' 1727:' --implicit-check-not=' 1728:' --implicit-check-not=' 936:' --implicit-check-not=' 937:' --implicit-check-not=' 579:' --implicit-check-not=' 9401:' --implicit-check-not=' 9402:' --implicit-check-not=' 9403:' --implicit-check-not=' 9444:' --implicit-check-not=' 9445:' --implicit-check-not=' 9446:' --implicit-check-not=' 1771:' --implicit-check-not=' 9404:' --implicit-check-not=' 9405:' --implicit-check-not=' 9406:' --implicit-check-not=' 9410:' --implicit-check-not=' 9411:' --implicit-check-not=' 9412:' --implicit-check-not=' 9407:' --implicit-check-not=' 9408:' --implicit-check-not=' 9409:' --implicit-check-not=' 9175:'  %s

int total;
void add(int a) { int t = total + a; }
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:5: note 9175: function 'add(int)' has void return type and no external side-effects{{$}}
void add2(int a) { total = total + a; }
// A local modification has no effect outside.
static void local_only(void) { int x = 1; x++; }
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:12: note 9175: function 'local_only(void)' has void return type and no external side-effects{{$}}
// Writing through a parameter and calling a function with effects count.
void through(int *p) { *p = 1; }
void empty(void) { }
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:5: note 9175: function 'empty(void)' has void return type and no external side-effects{{$}}
void calls(void) { add2(1); }
int returns(void) { return 0; }

// An empty list without prototype declares an old-style function; a definition with an
// empty list has no parameter to be old-style about.
int old();
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:4: note 937: old-style function declaration for function 'old'{{$}}
int old_def(a) int a; { return a; }
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:4: note 936: old-style function definition for function 'old_def'{{$}}
int none() { return 0; }
int proto(void);
int old_then(int);

void va_char(char c, ...);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:18: warning 579: parameter preceding ellipsis cannot be 'a promotable integer type'{{$}}
void va_float(int n, float f, ...);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:27: warning 579: parameter preceding ellipsis cannot be 'a promotable floating point type'{{$}}
void va_register(register int n, ...);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:30: warning 579: parameter preceding ellipsis cannot be 'declared as register'{{$}}
// int is not promoted; a function without named parameters has none to judge.
void va_int(int n, ...);
// Nor is an enumeration whose compatible type is int or unsigned int; one whose compatible
// type is unsigned char is.
enum mode { MODE_A, MODE_B };
enum wide { WIDE_A = 3000000000u };
void va_enum(enum mode m, ...);
void va_wide(enum wide w, ...);
enum narrow : unsigned char { NARROW_A };
void va_narrow(enum narrow n, ...);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:27: warning 579: parameter preceding ellipsis cannot be 'a promotable integer type'{{$}}

void *returns_void_ptr(void);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:0: note 9401: function 'returns_void_ptr' returns pointer to void{{$}}
const void *returns_const_void_ptr(void);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:6: note 9401: function 'returns_const_void_ptr' returns pointer to void{{$}}
int *returns_int_ptr(void);
void takes(void *a, int b, const void *c);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:11: note 9402: function 'takes' parameter 1 is void pointer{{$}}
// CHECK: {{^}}function-declarations.c:[[@LINE-2]]:27: note 9402: function 'takes' parameter 3 is void pointer{{$}}
void same3(int a, int b, int c);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:18: note 9403: function 'same3' parameter 2 has same unqualified type ('int') as previous parameter{{$}}
// CHECK: {{^}}function-declarations.c:[[@LINE-2]]:25: note 9403: function 'same3' parameter 3 has same unqualified type ('int') as previous parameter{{$}}
void same_q(int a, const int b);
// CHECK: {{^}}function-declarations.c:[[@LINE-1]]:19: note 9403: function 'same_q' parameter 2 has same unqualified type ('int') as previous parameter{{$}}
// int and long differ.
void differ(int a, long b);
