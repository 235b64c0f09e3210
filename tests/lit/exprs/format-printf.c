// Printf calls checked against their formats: argument types graded by size, counts of
// data arguments, amounts, flags, length modifiers, positions and broken formats, non-literal
// formats; the guards at the end give nothing.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w4 '-e*' +e175 +e49? +e557 +e558 +e559 +e566 +e567 +e592 +e705 +e706 +e719 +e816 +e855 +e856 +e905 +e983 +e240? +e2433 '-format=%%l:%%c: %%t %%n: %%m' format-printf.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=warning --implicit-check-not=info --implicit-check-not=note --implicit-check-not=error %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w4 '-e*' +e175 +e49? +e557 +e558 +e559 +e566 +e567 +e592 +e705 +e706 +e719 +e816 +e855 +e856 +e905 +e983 +e240? +e2433 -sl8 '-format=%%l:%%c: %%t %%n: %%m' format-printf.c 2>&1 | FileCheck --check-prefix=LONG8 %s
// Columns count from 0.
int printf(const char *, ...);
int printf_s(const char *, ...);
enum U { UA = 0x80000000u };
void report(const char *name, double ratio) {
  printf("%s: %d%%\n", name, ratio);
}
void widths(long n, int i, unsigned u, short s, char c, enum U e, long long x) {
  printf("%d\n", n);
  printf("%d", 1u);
  printf("%u", s);
  printf("%d", c);
  printf("%d", e);
  printf("%jd", x);
  printf("%zu", i);
}
void pointers(int *ip, unsigned char *ucp, const char *str, double d) {
  printf("%s", ip);
  printf("%s", ucp);
  printf("%p", ip);
  printf("%p", d);
}
void counts(const char *key, int a, int b) {
  printf("%s=%d\n", key);
  printf("%d\n", a, b);
  printf("%d %d", 1, 2, 3);
  printf("", a);
  printf("%*d", 2u, 1);
  printf("%*d");
  printf("%.*d", a, b);
}
void nonliteral(const char *msg, int code) {
  printf(msg);
  printf(msg, code);
  printf("%s", msg);
  printf(code ? "%d" : "%s", code);
}
void flags(int i, double d, const char *str, char c, long long x) {
  printf("%-d", i);
  printf("%05d", i);
  printf("%-0d", i);
  printf("%+s", str);
  printf("% +d", i);
  printf("%#d", i);
  printf("%'s", str);
  printf("%hs", str);
  printf("%hf", d);
  printf("%Ld", x);
  printf("%qd", x);
  printf("%D", i);
  printf("%.3c", c);
  printf("%m");
  printf("%Z", i);
  printf_s("%n", &i);
}
void positions(int i) {
  printf("%1$d %d", i, i);
  printf("%2$d", i);
  printf("%0$d", i);
  printf("%4294967297$d", i);
  printf("%1$*x$d", i);
  printf("%1$*0$d", i, i);
}
void broken(int i) {
  printf("%y", i);
  printf("abc%");
  printf("%-");
  printf("a\0b%d", i);
}
const char stored[] = "%d";
void fromVariable(void) { printf(stored, 1.0); }
void guards(void) { printf("%c", 'a'); printf("%hhd", 'a'); printf(0); }
// CHECK: {{^}}11:29: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 3 of type 'double'{{$}}
// CHECK: {{^}}14:17: info 705: format '%d' specifies type 'int' which is nominally inconsistent with argument no. 2 of type 'long'{{$}}
// CHECK: {{^}}15:15: info 705: format '%d' specifies type 'int' which is nominally inconsistent with argument no. 2 of type 'unsigned int'{{$}}
// CHECK: {{^}}16:15: info 705: format '%u' specifies type 'unsigned int' which is nominally inconsistent with argument no. 2 of promoted type 'int'{{$}}
// CHECK: {{^}}18:15: info 705: format '%d' specifies type 'int' which is nominally inconsistent with argument no. 2 of underlying type 'unsigned int'{{$}}
// CHECK: {{^}}20:16: info 705: format '%zu' specifies type 'size_t' (aka 'unsigned int') which is nominally inconsistent with argument no. 2 of type 'int'{{$}}
// CHECK: {{^}}23:15: warning 559: format '%s' specifies type 'char *' which is inconsistent with argument no. 2 of type 'int *'{{$}}
// CHECK: {{^}}26:15: warning 559: format '%p' specifies type 'void *' which is inconsistent with argument no. 2 of type 'double'{{$}}
// CHECK: {{^}}29:14: warning 558: too few data arguments for format string (1 missing){{$}}
// CHECK: {{^}}30:20: info 719: data argument 2 not used by format string{{$}}
// CHECK: {{^}}31:24: info 719: data argument 3 not used by format string{{$}}
// CHECK: {{^}}32:9: warning 497: format string is empty{{$}}
// CHECK: {{^}}32:13: info 719: data argument 1 not used by format string{{$}}
// CHECK: {{^}}33:12: warning 2403: field width should have type 'int', but argument has type 'unsigned int'{{$}}
// CHECK: {{^}}34:12: warning 2402: '*' specified field width is missing a matching 'int' argument{{$}}
// CHECK: {{^}}38:9: warning 592: non-literal format specifier used without arguments{{$}}
// CHECK: {{^}}39:9: note 905: non-literal format specifier used (with arguments){{$}}
// CHECK: {{^}}41:29: warning 559: format '%s' specifies type 'char *' which is inconsistent with argument no. 2 of type 'int'{{$}}
// CHECK: {{^}}44:11: warning 567: expected minimum field width for flag '-'{{$}}
// CHECK: {{^}}46:12: info 856: flag '0' is ignored when flag '-' is present{{$}}
// CHECK: {{^}}46:11: warning 567: expected minimum field width for flag '-'{{$}}
// CHECK: {{^}}47:11: warning 566: inconsistent or redundant flag '+' used with 's' conversion specifier{{$}}
// CHECK: {{^}}48:11: info 856: flag ' ' is ignored when flag '+' is present{{$}}
// CHECK: {{^}}49:11: warning 566: inconsistent or redundant flag '#' used with 'd' conversion specifier{{$}}
// CHECK: {{^}}50:11: warning 566: inconsistent or redundant flag ''' used with 's' conversion specifier{{$}}
// CHECK: {{^}}52:11: warning 566: inconsistent or redundant length modifier 'h' used with 'f' conversion specifier{{$}}
// CHECK: {{^}}53:11: warning 499: using length modifier 'L' with conversion specifier 'd' is not supported by ISO C{{$}}
// CHECK: {{^}}54:11: info 816: non-ISO format specification '%qd'{{$}}
// CHECK: {{^}}55:11: info 816: non-ISO format specification '%D'{{$}}
// CHECK: {{^}}56:11: warning 2405: precision used with 'c' conversion specifier is undefined{{$}}
// CHECK: {{^}}57:11: info 816: non-ISO format specification '%m'{{$}}
// CHECK: {{^}}58:11: info 816: non-ISO format specification '%Z'{{$}}
// CHECK: {{^}}59:13: warning 2433: conversion specifier '%n' is not allowed for bounds-checked format function{{$}}
// CHECK: {{^}}62:10: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}62:16: warning 2401: cannot mix positional and non-positional arguments in format string{{$}}
// CHECK: {{^}}63:10: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}63:13: warning 494: data argument position '2' exceeds the number of data arguments (1){{$}}
// CHECK: {{^}}64:10: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}64:10: warning 493: position arguments in format strings start counting at 1 (not 0){{$}}
// CHECK: {{^}}65:10: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}65:22: warning 494: data argument position '4294967295' exceeds the number of data arguments (1){{$}}
// CHECK: {{^}}66:10: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}66:13: warning 2404: invalid position specified for field width{{$}}
// CHECK: {{^}}67:10: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}67:13: warning 493: position arguments in format strings start counting at 1 (not 0){{$}}
// CHECK: {{^}}70:11: warning 557: invalid conversion specifier 'y'{{$}}
// CHECK: {{^}}71:13: warning 492: incomplete format specifier '%'{{$}}
// CHECK: {{^}}72:10: warning 492: incomplete format specifier '%-'{{$}}
// CHECK: {{^}}73:11: warning 495: format string body contains NUL character{{$}}
// CHECK: {{^}}76:41: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
// LONG8: {{^}}14:17: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'long'{{$}}
