// Format attributes give calls printf semantics under the flag ca (559 then checks the
// arguments); without ca only the format semantics given by options count.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e559 +fca attribute-semantics.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 559:' %s
// RUN: cd %S && %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e559 attribute-semantics.c 2>&1 | FileCheck --check-prefix=OFF --allow-empty --implicit-check-not=' 559:' %s
// OFF-NOT: {{ 559:}}

void lg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void f(void) { lg("%d", 1.0); }
// CHECK: {{^}}attribute-semantics.c:[[@LINE-1]]:24: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
// A first data argument of 0: the data come as a va_list, which is not checked.
void vlg(const char *fmt, __builtin_va_list ap) __attribute__((format(printf, 1, 0)));
void g(__builtin_va_list ap) { vlg("%d", ap); }
// No attribute, no semantics.
void plain(const char *fmt, ...);
void h(void) { plain("%d", 1.0); }
