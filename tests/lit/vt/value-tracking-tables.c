// Tables of values the walk derives, shown by the debug probe (__vt_alert)e: conversions
// of known values, what a condition tells of a variable where it holds and where it does
// not (reversed), and the values where paths of different kinds meet.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-e*' +e9906 value-tracking-tables.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=value-tracking-tables.c %s
typedef void __vt_alert;
void conversions(int i){
  unsigned char a = 300; (__vt_alert)a;
  signed char b = 200; (__vt_alert)b;
  short c = 70000; (__vt_alert)c;
  unsigned d = -1; (__vt_alert)d;
  unsigned char e = i & 0x1FF; (__vt_alert)e;
  _Bool f = 5; (__vt_alert)f;
  long long g = -3; unsigned h = g; (__vt_alert)h;
// CHECK: {{^}}value-tracking-tables.c  7  note 9906: value tracking debug value: 44{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  8  note 9906: value tracking debug value: -56{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  9  note 9906: value tracking debug value: 4464{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  10  note 9906: value tracking debug value: 4294967295{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  11  note 9906: value tracking debug value: 0:255{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  12  note 9906: value tracking debug value: 1{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  13  note 9906: value tracking debug value: 4294967293{{$}}
}
void reversal(int x, unsigned u, int *p){
  if (x < 5) (__vt_alert)x; else (__vt_alert)x;
  if (x >= -3) (__vt_alert)x; else (__vt_alert)x;
  if (x == 7) (__vt_alert)x; else (__vt_alert)x;
  if (u > 10) (__vt_alert)u; else (__vt_alert)u;
  if (u != 0) (__vt_alert)u; else (__vt_alert)u;
  if (!(x <= 2)) (__vt_alert)x; else (__vt_alert)x;
  if (p) (__vt_alert)p; else (__vt_alert)p;
// CHECK-NEXT: {{^}}value-tracking-tables.c  23  note 9906: value tracking debug value: -2147483648:4{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  23  note 9906: value tracking debug value: 5:2147483647{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  24  note 9906: value tracking debug value: -3:2147483647{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  24  note 9906: value tracking debug value: -2147483648:-4{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  25  note 9906: value tracking debug value: 7{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  25  note 9906: value tracking debug value: unknown{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  26  note 9906: value tracking debug value: 11:4294967295{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  26  note 9906: value tracking debug value: 0:10{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  27  note 9906: value tracking debug value: 1:4294967295{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  27  note 9906: value tracking debug value: 0{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  28  note 9906: value tracking debug value: 3:2147483647{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  28  note 9906: value tracking debug value: -2147483648:2{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  29  note 9906: value tracking debug value: &(unknown){{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  29  note 9906: value tracking debug value: nullptr{{$}}
}
void merges(int c, int *q){
  int a; if (c) a = 1; else a = 5; (__vt_alert)a;
  int v = 0; int *p = 0; if (c) p = &v; (__vt_alert)p;
  int *r = &v; if (c) r = q; (__vt_alert)r;
  int *s = 0; if (c) s = 0; (__vt_alert)s;
  int w = c ? 3 : -3; (__vt_alert)w;
  unsigned char n = 200; if (c) n = 10; (__vt_alert)n;
}
// CHECK-NEXT: {{^}}value-tracking-tables.c  46  note 9906: value tracking debug value: 1:5{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  47  note 9906: value tracking debug value: &(0)?{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  48  note 9906: value tracking debug value: unknown{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  49  note 9906: value tracking debug value: nullptr{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  50  note 9906: value tracking debug value: -3:3{{$}}
// CHECK-NEXT: {{^}}value-tracking-tables.c  51  note 9906: value tracking debug value: 10:200{{$}}
