// Class definitions are never reported as unnecessary.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9045 struct-definition-needs.cpp 2>&1 | FileCheck --allow-empty --implicit-check-not=' 9045:' %s

struct Unneeded { int a; };
Unneeded *unneeded;
union Shape { int i; float f; };
Shape *shape;
