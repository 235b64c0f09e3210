// Operands that must be Boolean (9133), Boolean operands of operators other than the
// logical, equality and assignment operators (9111), plain character operands outside the
// digit forms (9112), GNU statement expressions (160) and friend declarations (9435).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9133 +e9111 +e9112 +e160 +e9435 boolean-operands.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9133:' --implicit-check-not=' 9111:' --implicit-check-not=' 9112:' --implicit-check-not=' 160:' --implicit-check-not=' 9435:' %s
// With a Boolean strong type the hint is left out.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9133 '-strong(B, Flag)' boolean-operands.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=STRONG --implicit-check-not=' 9133:' %s
struct Widget;
class Registry {
  friend class Widget;
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:2: note 9435: type 'class Widget' declared as friend in class 'Registry'{{$}}
  friend void reset(Registry &);
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:2: note 9435: symbol 'reset' declared as friend in class 'Registry'{{$}}
  int count;
};
int boolean(int n, bool b, bool c, char ch, signed char sc, unsigned char uc, wchar_t wc) {
  int r = !n;
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:11: note 9133: boolean expression required for operator '!'; the -strong(B,...) option can help provide Boolean-by-enforcement{{$}}
// STRONG: {{^}}boolean-operands.cpp:[[@LINE-2]]:11: note 9133: boolean expression required for operator '!'{{$}}
  r = b + 1;
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:6: note 9111: boolean expression used with non-permitted operator '+'{{$}}
  r = b == c;
  b = c;
  bool *pb = &b;
  r = (b, c);
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:7: note 9111: boolean expression used with non-permitted operator ','{{$}}
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-2]]:10: note 9111: boolean expression used with non-permitted operator ','{{$}}
  r = n && b;
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:6: note 9133: boolean expression required for operator '&&'; the -strong(B,...) option can help provide Boolean-by-enforcement{{$}}
// STRONG: {{^}}boolean-operands.cpp:[[@LINE-2]]:6: note 9133: boolean expression required for operator '&&'{{$}}
  r = ch < 'a';
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:6: note 9112: plain character expression used with non-permitted operator '<'{{$}}
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-2]]:11: note 9112: plain character expression used with non-permitted operator '<'{{$}}
  r = ch == 'a';
  r = sc < 'a';
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:11: note 9112: plain character expression used with non-permitted operator '<'{{$}}
  r = uc < 1;
  r = ch ? 1 : 2;
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:6: note 9133: boolean expression required for operator '?'; the -strong(B,...) option can help provide Boolean-by-enforcement{{$}}
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-2]]:6: note 9112: plain character expression used with non-permitted operator '?'{{$}}
// STRONG: {{^}}boolean-operands.cpp:[[@LINE-3]]:6: note 9133: boolean expression required for operator '?'{{$}}
  r = ch - '0';
  r = wc < L'0';
  r = ({ int t = n; t; });
// CHECK: {{^}}boolean-operands.cpp:[[@LINE-1]]:6: error 160: the sequence ({ is non standard and is taken to introduce a GNU statement expression{{$}}
  (void)pb;
  return r;
}
