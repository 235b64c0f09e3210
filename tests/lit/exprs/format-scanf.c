// Scanf calls: unbounded strings and scan lists, a dash inside a scan list, zero widths,
// pointer targets graded by size, argument counts of the bounds-checked family, broken
// scan lists and positions.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w4 '-e*' +e175 +e49? +e557 +e558 +e559 +e566 +e567 +e592 +e705 +e706 +e719 +e816 +e855 +e856 +e905 +e983 +e240? +e2433 '-format=%%l:%%c: %%t %%n: %%m' format-scanf.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=warning --implicit-check-not=info --implicit-check-not=note --implicit-check-not=error %s
// Columns count from 0.
int scanf(const char *, ...);
int scanf_s(const char *, ...);
void unbounded(void) {
  char buf[16];
  scanf("%s", buf);
  scanf("%15s", buf);
}
void conversions(int i, long l, unsigned u, char *buf, char **pp, float f, const char *cs) {
  scanf("%ms", pp);
  scanf_s("%s", buf, 10);
  scanf("%0d", &i);
  scanf("%[a-z]", buf);
  scanf("%[-a]", buf);
  scanf("%[a-]", buf);
  scanf("%[^a-z]", buf);
  scanf("%d", &l);
  scanf("%d", &u);
  scanf("%d", &f);
  scanf("%d", i);
  scanf("%5s", cs);
  scanf("%lf", &f);
  scanf("%f", &f);
  scanf("%*d%d", &i);
  scanf_s("%s %d", buf);
  scanf("%[a", buf);
  scanf("%[]", buf);
  scanf("%5[]]", buf);
  scanf("%d %d", &i);
  scanf("%2$d", &i);
  scanf("%Id", &i);
  scanf("%Ixd", &i);
}
// CHECK: {{^}}10:10: warning 498: unbounded scanf conversion specifier 's' may result in buffer overflow{{$}}
// CHECK: {{^}}14:10: info 816: non-ISO format specification '%ms'{{$}}
// CHECK: {{^}}16:10: warning 2407: zero field width in scanf format string is unused{{$}}
// CHECK: {{^}}17:10: warning 498: unbounded scanf conversion specifier '[' may result in buffer overflow{{$}}
// CHECK: {{^}}17:12: note 983: behavior of dash in scan list is implementation defined{{$}}
// CHECK: {{^}}18:10: warning 498: unbounded scanf conversion specifier '[' may result in buffer overflow{{$}}
// CHECK: {{^}}19:10: warning 498: unbounded scanf conversion specifier '[' may result in buffer overflow{{$}}
// CHECK: {{^}}20:10: warning 498: unbounded scanf conversion specifier '[' may result in buffer overflow{{$}}
// CHECK: {{^}}20:13: note 983: behavior of dash in scan list is implementation defined{{$}}
// CHECK: {{^}}21:14: info 706: format '%d' specifies type 'int *' whose pointee type is nominally inconsistent with argument no. 2 of type 'long *'{{$}}
// CHECK: {{^}}22:14: info 706: format '%d' specifies type 'int *' whose pointee type is nominally inconsistent with argument no. 2 of type 'unsigned int *'{{$}}
// CHECK: {{^}}23:14: warning 559: format '%d' specifies type 'int *' which is inconsistent with argument no. 2 of type 'float *'{{$}}
// CHECK: {{^}}24:14: warning 559: format '%d' specifies type 'int *' which is inconsistent with argument no. 2 of type 'int'{{$}}
// CHECK: {{^}}25:15: info 706: format '%5s' specifies type 'char *' whose pointee type is nominally inconsistent with argument no. 2 of type 'const char *'{{$}}
// CHECK: {{^}}26:15: warning 559: format '%lf' specifies type 'double *' which is inconsistent with argument no. 2 of type 'float *'{{$}}
// CHECK: {{^}}29:15: warning 558: too few data arguments for format string (2 missing){{$}}
// CHECK: {{^}}30:11: warning 2406: no closing ']' for '%[' in scanf format string{{$}}
// CHECK: {{^}}31:11: warning 2406: no closing ']' for '%[' in scanf format string{{$}}
// CHECK: {{^}}33:13: warning 558: too few data arguments for format string (1 missing){{$}}
// CHECK: {{^}}34:9: info 855: positional arguments are a non-ISO extension{{$}}
// CHECK: {{^}}34:12: warning 494: data argument position '2' exceeds the number of data arguments (1){{$}}
// CHECK: {{^}}35:10: info 816: non-ISO format specification '%Id'{{$}}
// CHECK: {{^}}36:10: warning 557: invalid conversion specifier 'I'{{$}}
// The C library's own intmax_t and uintmax_t (long here, where the target's sizes make the
// type of "%j" long long) are what "%j" asks for; another type of that width is not.
typedef long __intmax_t;
typedef __intmax_t intmax_t;
typedef unsigned long uintmax_t;
void widest(intmax_t im, uintmax_t um, long l) {
  scanf("%jd %ju %jx", &im, &um, &um);
  scanf("%jd", &l);
}
// CHECK: {{^}}68:15: warning 559: format '%jd' specifies type 'intmax_t *' (aka 'long long *') which is inconsistent with argument no. 2 of type 'long *'{{$}}
