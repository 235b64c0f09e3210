// Numeric escapes (9104 octal, 9204 hexadecimal, 692 a decimal digit after a short octal
// escape, 9039 an escape followed by another character of the literal), unusual
// characters in string literals (972) and narrow strings concatenated with wide or
// Unicode ones (707).
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e9104 +e9204 +e692 +e9039 +e972 +e707 escape-sequences.c | FileCheck --implicit-check-not=9104 --implicit-check-not=9204 --implicit-check-not=692 --implicit-check-not=9039 --implicit-check-not=972 --implicit-check-not=707 %s
const char *zero = "\0"; // must not fire: a lone \0 at the end
const char *two = "\00";
// CHECK: escape-sequences.c  [[#@LINE-1]]  note 9104: octal escape sequence used
const char *abc = "\0abc";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9039: potentially confusing octal escape sequence usage
const char *eight = "\18";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9104: octal escape sequence used
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  warning 692: decimal character '8' follows octal escape sequence '\1'
// CHECK-NEXT: escape-sequences.c  [[#@LINE-3]]  note 9039: potentially confusing octal escape sequence usage
const char *three = "\1238";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9104: octal escape sequence used
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  note 9039: potentially confusing octal escape sequence usage
const char *pair = "\101\102";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9104: octal escape sequence used
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  note 9104: octal escape sequence used
const char *hex = "\x41" "B";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9204: hexadecimal escape sequence used
const char *hexg = "\x41G";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9204: hexadecimal escape sequence used
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  note 9039: potentially confusing hexadecimal escape sequence usage
char c1 = '\0'; // must not fire
char c2 = '\101';
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9104: octal escape sequence used
const char *grave = "a`b`";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 972: unusual character '\x60' in 'string' literal
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  note 972: unusual character '\x60' in 'string' literal
const char *accent = "é";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 972: unusual character '\xc3' in 'string' literal
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  note 972: unusual character '\xa9' in 'string' literal
const char *tab = "	"; // must not fire: a tab is usual
const char *escaped = "\x60";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9204: hexadecimal escape sequence used
const int *wide = (const int *)L"a" "b";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  info 707: mixing narrow and wide string literals in concatenation
const char *utf = "a" u8"b" "c";
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  info 707: mixing narrow and Unicode string literals in concatenation
// CHECK-NEXT: escape-sequences.c  [[#@LINE-2]]  info 707: mixing narrow and Unicode string literals in concatenation
const int *same = (const int *)(L"a" L"b"); // must not fire
#if 'A' == '\101'
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9104: octal escape sequence used
#endif
#pragma message("\x41")
// CHECK-NEXT: escape-sequences.c  [[#@LINE-1]]  note 9204: hexadecimal escape sequence used
#if 0
const char *never = "\18`";
#if '\101'
#endif
#endif
