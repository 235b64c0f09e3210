// Identifiers with characters outside the basic source character set (9423) or written
// with universal character names (9443), at the first declaration and at a macro's
// definition; lambdas as operands of decltype and typeid (9426).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 '-$' +e9423 +e9443 +e9426 identifier-characters.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9423:' --implicit-check-not=' 9443:' --implicit-check-not=' 9426:' %s
namespace std { class type_info; }
#define MAC$RO 1
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:8: note 9423: non-basic character used in identifier MAC$RO{{$}}
#define \u00e9t\u00e9 2
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:8: note 9443: universal-character-name used in identifier été{{$}}
int caf\u00e9;
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:4: note 9443: universal-character-name used in identifier café{{$}}
int naïve;
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:4: note 9423: non-basic character used in identifier naïve{{$}}
extern int dol$lar;
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:11: note 9423: non-basic character used in identifier dol$lar{{$}}
extern int dol$lar;
struct S { int f; };
void lambdas() {
  auto l = [] { return 1; };
  decltype(l) copy = l;
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:2: note 9426: lambda used as operand to decltype or typeid{{$}}
  auto *p = &l;
  (void)typeid(p);
// CHECK: {{^}}identifier-characters.cpp:[[@LINE-1]]:8: note 9426: lambda used as operand to decltype or typeid{{$}}
  (void)typeid(int);
  S s;
  decltype(s) t = s;
  (void)copy; (void)t;
}
