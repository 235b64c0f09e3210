// Message arguments as the front end prints them: named declarations and identifiers in
// single quotes (qualified in C++), strings as they are, with unprintable characters in
// their code-point or byte forms.
// RUN: not %tarvex -e714 -e765 -b -v -h1 -width=0 %s | FileCheck --check-prefix=C --implicit-check-not=: %s
// RUN: cp %s %t.cpp
// RUN: not %tarvex -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -e729 -e758 -e768 -e770 -e631 -e1544 -e1526 -e1527 -e1711 -e1714 -e1715 -e1762 -b -v -h1 -width=0 %t.cpp | FileCheck --check-prefix=CPP --implicit-check-not=: %s

int g(int a, int b) { return a; }
static void helper(void) { int never; }
#ifdef __cplusplus
namespace n { struct S { int f(int used, int unused) { return used; } }; }
#endif

// C: {{^}}{{.*}}quoted-arguments.c  8  info 715: named parameter 'b' of 'non-virtual' function 'g' not subsequently referenced{{$}}
// C: {{^}}{{.*}}quoted-arguments.c  9  warning 528: static symbol 'helper' not referenced{{$}}
// C: {{^}}{{.*}}quoted-arguments.c  9  warning 529: local variable 'never' declared in 'helper' not subsequently referenced{{$}}

// CPP: {{^}}{{.*}}.cpp  8  info 715: named parameter 'b' of 'non-virtual' function 'g' not subsequently referenced{{$}}
// CPP: {{^}}{{.*}}.cpp  9  warning 528: static symbol 'helper' not referenced{{$}}
// CPP: {{^}}{{.*}}.cpp  9  warning 529: local variable 'never' declared in 'helper' not subsequently referenced{{$}}
// CPP: {{^}}{{.*}}.cpp  11  info 715: named parameter 'unused' of 'non-virtual' function 'n::S::f' not subsequently referenced{{$}}

// A name of the front end's messages is matched by name patterns without its quotes, and
// shown once quoted; a string keeps its characters, the unprintable ones escaped.
// RUN: printf 'int f(void) { return yy; }\n#warning c\001d\377e\n' > %t.u.c
// RUN: not %tarvex -b -v -h1 -width=0 '+ppw(warning)' %t.u.c | FileCheck --check-prefix=RAW %s
// RAW:      {{^}}{{.*}}.u.c  1  error 40: use of undeclared identifier 'yy'{{$}}
// RAW-NEXT: {{^}}{{.*}}.u.c  2  warning 490: c<U+0001>d<FF>e{{$}}
// RUN: not %tarvex -b -v -h1 -width=0 '+ppw(warning)' '-esym(40,yy)' %t.u.c | FileCheck --check-prefix=ESYM %s
// ESYM-NOT: error 40
// ESYM:     warning 490: c<U+0001>d<FF>e{{$}}
// RUN: not %tarvex -b -v -h1 -width=0 '+paraminfo(40)' %t.u.c 2>&1 | FileCheck --check-prefix=INFO %s
// INFO: {{^}}    String parameter 1: 'yy'{{$}}
