// Constants assigned to bit-fields too narrow for them (542), anonymous structures and
// unions where the language or the flags fas and fan forbid them (657, 658), and tagless
// structures that declare nothing (814). A non-negative constant needs its active bits,
// and a sign bit besides in a signed field; a negative one its significant bits.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check  +e542 +e657 +e658 +e814 record-forms.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 542:' --implicit-check-not=' 657:' --implicit-check-not=' 658:' --implicit-check-not=' 814:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c99 +e657 +e658 record-forms.c 2>&1 | FileCheck --strict-whitespace --check-prefix=C99 --implicit-check-not=' 657:' --implicit-check-not=' 658:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c17 --fan --fas +e657 +e658 record-forms.c 2>&1 | FileCheck --strict-whitespace --check-prefix=FORBID --implicit-check-not=' 657:' --implicit-check-not=' 658:' %s
// RUN: cd %S && %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c99 +fan +fas +e657 +e658 record-forms.c 2>&1 | FileCheck --strict-whitespace --check-prefix=QALLOW --implicit-check-not=' 657:' --implicit-check-not=' 658:' %s
struct B {
  int s3 : 3;
  unsigned u3 : 3;
  _Bool flag : 1;
  int wide;
  struct { int ia; };
  union { int ua; float uf; };
};
enum Small { NEG = -4, POS = 3 };
void assign(struct B *b) {
  b->s3 = 4;
// CHECK: {{^}}record-forms.c:[[@LINE-1]]:2: warning 542: excessive size for bit field{{$}}
  b->s3 = 3;
  b->s3 = -4;
  b->s3 = -5;
// CHECK: {{^}}record-forms.c:[[@LINE-1]]:2: warning 542: excessive size for bit field{{$}}
  /* 7 fits three unsigned bits; -1 fills them. */
  b->u3 = 7;
  b->u3 = 8;
// CHECK: {{^}}record-forms.c:[[@LINE-1]]:2: warning 542: excessive size for bit field{{$}}
  b->u3 = -1;
  b->s3 = POS;
  b->s3 = NEG;
  /* A Boolean field takes the converted value. */
  b->flag = 5;
  b->wide = 1000000;
  b->s3 += 100;
  b->u3 = 0x100000000LL;
// CHECK: {{^}}record-forms.c:[[@LINE-1]]:2: warning 542: excessive size for bit field{{$}}
  struct { int a; };
// CHECK: {{^}}record-forms.c:[[@LINE-1]]:2: info 814: tagless struct without a declarator is useless here{{$}}
  /* A declarator, a tag, a typedef name: no 814. */
  struct { int a; } used;
  struct Tagged { int t; };
  used.a = 0;
}
struct { int file_a; };
// CHECK: {{^}}record-forms.c:[[@LINE-1]]:0: info 814: tagless struct without a declarator is useless here{{$}}
struct { int file_b; } file_v;
typedef struct { int td; } Named;
// C99: {{^}}record-forms.c:14:2: warning 657: unusual (nonportable) anonymous struct or union{{$}}
// C99: {{^}}record-forms.c:15:2: warning 658: anonymous union assumed (use flag +fan){{$}}
// FORBID: {{^}}record-forms.c:14:2: warning 657: unusual (nonportable) anonymous struct or union{{$}}
// FORBID: {{^}}record-forms.c:15:2: warning 658: anonymous union assumed (use flag +fan){{$}}
// QALLOW: --- Module:   record-forms.c
