// NUL characters in string literals (840, 693), trigraphs in string literals (739),
// negative character constants (743) and unusual characters in character literals (972).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e840 +e693 +e739 +e743 +e972 string-and-character-literals.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 840:' --implicit-check-not=' 693:' --implicit-check-not=' 739:' --implicit-check-not=' 743:' --implicit-check-not=' 972:' %s
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e739 +ftg string-and-character-literals.c 2>&1 | FileCheck --implicit-check-not=' 739:' --check-prefix=TRIGRAPHS %s
// RUN: cd %S && %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e743 +fcu string-and-character-literals.c 2>&1 | FileCheck --implicit-check-not=' 743:' --check-prefix=UNSIGNED %s

const char *s1 = "a\0x41";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:19: warning 693: the sequence "\0x41" represents a NUL character followed by the literal string "x41"{{$}}
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-2]]:19: info 840: NUL character in string literal{{$}}
const char *s2 = "ab" "c\0d";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:24: info 840: NUL character in string literal{{$}}
const char *s3 = "\0x";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:18: info 840: NUL character in string literal{{$}}
const char *s4 = "\0xg";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:18: info 840: NUL character in string literal{{$}}
const char *s5 = "\0x4";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:18: warning 693: the sequence "\0x4" represents a NUL character followed by the literal string "x4"{{$}}
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-2]]:18: info 840: NUL character in string literal{{$}}
const char *s6 = "\xc3\xa9";
const char *s7 = "what??!";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:22: info 739: trigraph sequence '??!' in string literal{{$}}
// TRIGRAPHS: {{^}}string-and-character-literals.c:[[@LINE-2]]:22: info 739: trigraph sequence '??!' in string literal{{$}}
const char *s8 = "a??";
const char *s9 = "a??b";
// Where the bytes of a literal show no "??", its source is read all the same when it may
// hold one: with trigraphs read (+ftg), in a raw string's delimiter, in wide characters, and
// between the pieces of a literal written in several.
const char *s10 = "why??)";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:22: info 739: trigraph sequence '??)' in string literal{{$}}
// TRIGRAPHS: {{^}}string-and-character-literals.c:[[@LINE-2]]:22: info 739: trigraph sequence '??)' in string literal{{$}}
const char *s11 = R"??=(x)??=";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:20: info 739: trigraph sequence '??=' in string literal{{$}}
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-2]]:26: info 739: trigraph sequence '??=' in string literal{{$}}
// TRIGRAPHS: {{^}}string-and-character-literals.c:[[@LINE-3]]:20: info 739: trigraph sequence '??=' in string literal{{$}}
// TRIGRAPHS: {{^}}string-and-character-literals.c:[[@LINE-4]]:26: info 739: trigraph sequence '??=' in string literal{{$}}
const void *s12 = L"what??(";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:24: info 739: trigraph sequence '??(' in string literal{{$}}
// TRIGRAPHS: {{^}}string-and-character-literals.c:[[@LINE-2]]:24: info 739: trigraph sequence '??(' in string literal{{$}}
const char *s13 = "ab" /* ??= */ "cd";
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:26: info 739: trigraph sequence '??=' in string literal{{$}}
// TRIGRAPHS: {{^}}string-and-character-literals.c:[[@LINE-2]]:26: info 739: trigraph sequence '??=' in string literal{{$}}
const char *s14 = u8"a?b\?\?=";
int c1 = '\xff';
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:9: info 743: negative character constant{{$}}
int c2 = 'a';
int c3 = '`';
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:9: note 972: unusual character '\x60' in 'character' literal{{$}}
int c4 = '\t';
int c5 = 'ab';
// CHECK: {{^}}string-and-character-literals.c:[[@LINE-1]]:9: info 743: negative character constant{{$}}
// UNSIGNED-NOT: 743
