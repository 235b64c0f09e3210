// Padding in the nominal layout of structures, under the default sizes, with a 2-byte
// int, and in 16-bit units of char (-sb16), where the sizes in units are the default's.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e958 record-padding.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 958:' --check-prefix=FOUR %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' -sb16 '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e958 record-padding.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 958:' --check-prefix=FOUR %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' -si2 '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e958 record-padding.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 958:' --check-prefix=TWO %s

struct S { char c; int i; };
// FOUR: {{^}}record-padding.c:[[@LINE-1]]:23: note 958: padding of 3 bytes needed to align member on a 4 byte boundary{{$}}
// TWO: {{^}}record-padding.c:[[@LINE-2]]:23: note 958: padding of 1 bytes needed to align member on a 2 byte boundary{{$}}
struct Tail { int i; char c; };
// FOUR: {{^}}record-padding.c:[[@LINE-1]]:29: note 958: padding of 3 bytes needed to align end of structure on a 4 byte boundary{{$}}
// TWO: {{^}}record-padding.c:[[@LINE-2]]:29: note 958: padding of 1 bytes needed to align end of structure on a 2 byte boundary{{$}}
struct Packed { char a; char b; short s; };
union U { char c; int i; };
struct Bits { char c; int x : 3; };   /* a bit-field counts as a whole member of its type */
// FOUR: {{^}}record-padding.c:[[@LINE-1]]:26: note 958: padding of 3 bytes needed to align member on a 4 byte boundary{{$}}
// TWO: {{^}}record-padding.c:[[@LINE-2]]:26: note 958: padding of 1 bytes needed to align member on a 2 byte boundary{{$}}
struct Flexible { short n; char data[]; };
struct Empty;
