// Suffixes of numeric literals: lower-case letters (620 for an 'l' that may read as one),
// non-standard suffixes (2414) and the zero-valued "0.nan" and "0.infinity".
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e620 +e9106 +e2414 literal-suffixes.c | FileCheck --implicit-check-not=620 --implicit-check-not=9106 --implicit-check-not=2414 --implicit-check-not=error %s
unsigned long a = 1ul;
// CHECK: literal-suffixes.c  [[#@LINE-1]]  note 9106: lower case literal suffix, 'u'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'l'
unsigned long b = 1lu;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 620: suspicious constant (L or one?)
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'l'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-3]]  note 9106: lower case literal suffix, 'u'
long long c = 1ll;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 620: suspicious constant (L or one?)
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'l'
long long upper = 1LL + 1UL + 2; // must not fire
double f = 1.0F + 2.5L; // must not fire
long double g = 0.5l;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 620: suspicious constant (L or one?)
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'l'
float h = 0x1p3f;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  note 9106: lower case literal suffix, 'f'
int hex = 0x1f; // must not fire: the f is a digit
__float128 q = 1.0q;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 2414: non-standard literal suffix 'q'
double nan1 = 0.nan, nan2 = 0.NaN, inf = 0.infinity;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 2414: non-standard literal suffix 'nan'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  warning 2414: non-standard literal suffix 'NaN'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-3]]  warning 2414: non-standard literal suffix 'infinity'
float nanfloat = 0.nanf;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 2414: non-standard literal suffix 'nan'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'f'
_Complex double j = 2.0j + 2.0J;
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  note 9106: lower case literal suffix, 'j'
#define ONE 1ul
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  note 9106: lower case literal suffix, 'u'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'l'
int m = ONE + ONE; // a literal spelt in a macro is checked once, where it is spelt
// Conditions and pragma lines are read as written, also where the branch is not taken.
#if ONE == 2lu
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  warning 620: suspicious constant (L or one?)
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-2]]  note 9106: lower case literal suffix, 'l'
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-3]]  note 9106: lower case literal suffix, 'u'
#elif 3u
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  note 9106: lower case literal suffix, 'u'
#elif 4u // must not fire: a branch was taken, this condition is not read
#endif
#pragma pack(8u)
// CHECK-NEXT: literal-suffixes.c  [[#@LINE-1]]  note 9106: lower case literal suffix, 'u'
#if 0
unsigned long never = 1lu;
#if 5u
#endif
#pragma pack(6u)
#endif
