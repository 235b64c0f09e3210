// A C++ reference carries the strong type of the type it refers to, as written: a
// `const T &` parameter, a reference variable and the values read through them are of T.
// Mismatches through references are found as by value.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' -unit_check '-strong(AJX,Meters,Seconds)' '-strong(B,Bool)' +e632 +e633 +e634 +e639 +e640 strong-references.cpp 2>&1 | FileCheck --implicit-check-not=strong-references.cpp %s

typedef double Meters;
typedef double Seconds;
typedef int Bool;
void use(const Meters &len);
Meters twice(const Meters &len) { return len + len; }
void g(Meters m) { use(m); Meters &r = m; m = r; }
Meters &&moved(Meters &&m) { return static_cast<Meters &&>(m); }
void flags(const Bool &flag, Bool v) {
  if (flag) {}
  Bool &rv = v;
  while (rv) { rv = 0; }
}
bool eqRef(const Meters &a, const Seconds &b) { return a == b; }
// CHECK: strong-references.cpp  [[@LINE-1]]  warning 634: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '=='
bool eqVal(Meters a, Seconds b) { return a == b; }
// CHECK: strong-references.cpp  [[@LINE-1]]  warning 634: strong type mismatch: cannot join 'Meters' and 'Seconds' using operator '=='
typedef Meters &MetersRef;
void alias(MetersRef r, Seconds s) { r = s; }
// CHECK: strong-references.cpp  [[@LINE-1]]  warning 632: strong type mismatch: assigning 'Seconds' to 'Meters' in context 'assignment'
// CHECK: strong-references.cpp  [[@LINE-2]]  warning 633: strong type mismatch: extracting 'Seconds' into 'Meters' in context 'assignment'
