// Format attributes of member functions count the implicit object: format(printf, 2, 3)
// of a method makes its first argument the format.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e559 +fca attribute-semantics.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 559:' %s

struct Log {
  void put(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
  static void say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
};
void f(Log &l) {
  l.put("%d", 1.0);
// CHECK: {{^}}attribute-semantics.cpp:[[@LINE-1]]:14: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
  Log::say("%s", 1);
// CHECK: {{^}}attribute-semantics.cpp:[[@LINE-1]]:17: warning 559: format '%s' specifies type 'char *' which is inconsistent with argument no. 2 of type 'int'{{$}}
}
