// Following a format to its literals in C++: constant variables (a cycle of constant
// pointers that name each other is no literal), format_arg functions, va_list formats,
// non-trivial and scoped-enumeration arguments. A call whose arguments depend on template
// parameters is checked in its instantiations; wide formats are not checked.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w4 '-e*' +e175 +e49? +e557 +e558 +e559 +e566 +e567 +e592 +e705 +e706 +e719 +e816 +e855 +e856 +e905 +e983 +e240? +e2433 '-printf(1,logf2)' '-format=%%l:%%c: %%t %%n: %%m' format-literals.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=warning --implicit-check-not=info --implicit-check-not=note --implicit-check-not=error %s
// Columns count from 0.
extern "C" int printf(const char *, ...);
extern "C" int wprintf(const wchar_t *, ...);
void logf2(const char *, ...);
extern "C" int vprintf(const char *, __builtin_va_list);
const char *translate(const char *) __attribute__((format_arg(1)));
extern const char *const x;
const char *const y = x;
const char *const x = y;
void cycle() { logf2(x); logf2(y, 1); }
const char *const named = "%d";
void fromConstant() { logf2(named, 2.0); }
void throughFormatArg(double d) { printf(translate("%d"), d); }
void plainPointer(const char *f, __builtin_va_list ap) { vprintf(f, ap); }
struct S { S(const S &); ~S(); };
void nonTrivial(S &s) { printf("%d", s); }
enum class Scoped : long long { a };
void scoped(Scoped e) { printf("%lld", e); printf("%d", e); }
template <class T> void deferred(T v) { printf("%d", v); }
void instantiate() { deferred(1.5); deferred(2); }
void wide() { wprintf(L"%d", 1.0); }
void nullFormat() { printf(nullptr); }
// CHECK: {{^}}15:21: warning 592: non-literal format specifier used without arguments{{$}}
// CHECK: {{^}}15:31: note 905: non-literal format specifier used (with arguments){{$}}
// CHECK: {{^}}17:35: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
// CHECK: {{^}}18:58: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
// CHECK: {{^}}21:37: warning 2408: cannot pass non-trivial object of type 'S' to variadic function; expected type from format string was 'int'{{$}}
// CHECK: {{^}}23:56: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of underlying type 'long long'{{$}}
// CHECK: {{^}}24:53: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
