// In C++ a reference to an enumerator has the enumeration's type: only variables of
// enumeration type that are assigned or stepped as numbers give 641.
// RUN: cd %S && %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e838 -e9019 -e788 -unit_check enum-conversions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 641:' --implicit-check-not=' 2641:' %s

// CHECK: {{^}}--- Module:   enum-conversions.cpp (C++){{$}}
enum Color { RED, GREEN };

int uses(int n) {
  int x = RED;
  int sum = n + GREEN;
  Color c = RED;
  c = static_cast<Color>(n);
  switch (c) { case RED: break; default: break; }
  return x + sum + c;
}
