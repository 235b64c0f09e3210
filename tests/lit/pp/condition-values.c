// An #if or #elif condition whose value is neither 0 nor 1 is worth a note; the value is
// taken after macro expansion (the note stands at the condition as written, with no macro
// backtrace), and an #elif counts only where it is evaluated.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e9037 condition-values.c | FileCheck --implicit-check-not=9037 --implicit-check-not=supplemental %s
#define TWO 2
#define ID(x) x
// CHECK: condition-values.c  [[#@LINE+1]]  note 9037: conditional of #if does not evaluate to 0 or 1
#if 0x10
#endif
#if 1
#elif 7
#endif
#if 0
// CHECK: condition-values.c  [[#@LINE+1]]  note 9037: conditional of #elif does not evaluate to 0 or 1
#elif -1
#endif
#if defined(TWO) && defined UNKNOWN_NAME || !0
#endif
// CHECK: condition-values.c  [[#@LINE+1]]  note 9037: conditional of #if does not evaluate to 0 or 1
#if TWO
#endif
#if ID(TWO) - 1 == 1 && (TWO > 1 ? 1 : 5)
#endif
#if 0
#if 3
#endif
#endif
// CHECK: condition-values.c  [[#@LINE+1]]  note 9037: conditional of #if does not evaluate to 0 or 1
#if UNKNOWN_NAME + \
    2
#endif
int x;
