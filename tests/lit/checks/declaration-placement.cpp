// Where declarations stand and how variables are declared: prototypes outside headers
// (902), using declarations and directives in headers (9145), static_assert and using
// declarations at global scope (9162), definitions in headers (9107), data members of
// differing or protected access (9413, 9417), typedef (9416), sizes above -size (812,
// 813), auto with braced lists (9415), alias differences between redeclarations (9168)
// and pointers to variably modified arrays (2708).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 '-size(a,100)' '-size(s,300)' +e902 +e9145 +e9162 +e9107 +e9413 +e9417 +e9416 +e812 +e813 +e9415 +e9168 +e2708 +e891 declaration-placement.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 902:' --implicit-check-not=' 9145:' --implicit-check-not=' 9162:' --implicit-check-not=' 9107:' --implicit-check-not=' 9413:' --implicit-check-not=' 9417:' --implicit-check-not=' 9416:' --implicit-check-not=' 812:' --implicit-check-not=' 813:' --implicit-check-not=' 9415:' --implicit-check-not=' 9168:' --implicit-check-not=' 2708:' --implicit-check-not=' 891:' %s
// The header: its external definitions (a static function's too; not an extern, inline,
// static or const variable, nor an inline or class-member function), its using
// declarations and directives (at function scope too).
// CHECK: {{^}}Inputs/declaration-placement.h:1:20: note 9107: header cannot be included in more than one translation unit because of the definition of symbol 'lib::value'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:2:16: note 9145: using directive in header 'Inputs/declaration-placement.h'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:3:11: note 9145: using declaration in header 'Inputs/declaration-placement.h'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:3:11: note 9162: use of 'using declaration' at global scope{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:4:4: note 9107: header cannot be included in more than one translation unit because of the definition of symbol 'defined_in_header'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:9:5: note 9107: header cannot be included in more than one translation unit because of the definition of symbol 'function_in_header'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:10:12: note 9107: header cannot be included in more than one translation unit because of the definition of symbol 'static_function_in_header'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:13:5: note 9107: header cannot be included in more than one translation unit because of the definition of symbol 'scoped'{{$}}
// CHECK: {{^}}Inputs/declaration-placement.h:13:32: note 9145: using directive in header 'Inputs/declaration-placement.h'{{$}}

#include "Inputs/declaration-placement.h"
namespace std {
template <class E> class initializer_list {
  const E *first;
  decltype(sizeof(0)) length;
};
}

// Prototypes of external functions in the main file; static, unnamed-namespace and
// macro-made ones, and definitions, are not.
void prototype(int);
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:5: note 902: non-static function 'prototype' declared outside of a header{{$}}
static void static_prototype(int);
namespace { void anonymous_prototype(int); }
void defined(int) { }
#define PROTO(name) void name(void);
PROTO(from_macro)

// static_assert and using declarations at global scope, extern "C" blocks included.
static_assert(sizeof(int) == 4, "int");
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:0: note 9162: use of 'static_assert' at global scope{{$}}
namespace ns { static_assert(sizeof(int) == 4, "int"); }
extern "C" { static_assert(sizeof(int) == 4, "int"); }
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:13: note 9162: use of 'static_assert' at global scope{{$}}
using lib::value;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:11: note 9162: use of 'using declaration' at global scope{{$}}
namespace other { using lib::value; }

// Data members of differing access (once per class), protected ones.
class Mixed {
public:
  int a;
  int b;
private:
  int c;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:6: note 9413: class 'Mixed' contains data members of differing access levels{{$}}
protected:
  int d;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:6: note 9417: data member 'Mixed::d' has protected access level{{$}}
};
struct Same { int a; int b; };

// typedef in C++; an alias declaration is not one.
typedef int Integer;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:12: note 9416: typedef used to define name 'Integer'{{$}}
using Alias = int;

// Sizes against -size(a,100) and -size(s,300); a class with a constructor is no POD.
void sizes() {
  char big[100];
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:7: info 813: auto variable 'big' is 100 bytes{{$}}
  char small[99];
  struct NonPod { NonPod(); char buf[200]; } np;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:18: note 902: non-static function 'sizes()::NonPod::NonPod' declared outside of a header{{$}}
  (void)big; (void)small; (void)np;
}
static char big_static[300];
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:12: info 812: static variable 'big_static' is 300 bytes{{$}}
struct Pair { char a[100]; char b[10]; };
void bind() {
  Pair pr = {};
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:7: info 813: auto variable 'pr' is 110 bytes{{$}}
  auto [x, y] = pr;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:8: info 813: auto variable 'x' is 100 bytes{{$}}
  (void)x; (void)y;
}

// auto with a braced list: copy style with =, direct style without; parentheses and
// plain values are fine.
void autos() {
  auto a = {1, 2};
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:7: note 9415: 'auto' variable 'a' initialized using 'copy' list initialization{{$}}
  auto b{1};
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:7: note 9415: 'auto' variable 'b' initialized using 'direct' list initialization{{$}}
  auto c = 1;
  auto d(1);
  (void)a; (void)b; (void)c; (void)d;
}

// Redeclarations spelling the type through another alias.
typedef unsigned long size_type;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:22: note 9416: typedef used to define name 'size_type'{{$}}
extern size_type count;
unsigned long count = 0;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:0: note 9168: variable 'count' has type alias name difference with previous declaration ('size_type' (aka 'unsigned long') vs 'unsigned long'){{$}}
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-3]]:7: supplemental 891: previous declaration is here{{$}}
extern Integer total;
int total = 0;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:0: note 9168: variable 'total' has type alias name difference with previous declaration ('Integer' (aka 'int') vs 'int'){{$}}
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-3]]:7: supplemental 891: previous declaration is here{{$}}
extern int same;
int same = 1;

// Pointers to variably modified arrays.
void vla(int n) {
  int (*p)[n] = 0;
// CHECK: {{^}}declaration-placement.cpp:[[@LINE-1]]:8: info 2708: pointer to variably modified array type 'int (*)[n]' used in declaration of 'p'{{$}}
  int (*q)[4] = 0;
  (void)p; (void)q;
}
