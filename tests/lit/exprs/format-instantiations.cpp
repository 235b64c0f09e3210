// Format calls in templates: a call whose arguments depend on template parameters is
// checked in each instantiation, with that instantiation's types, also in a member
// function of a class template; a call that depends on nothing is checked once, in the
// template.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w4 '-e*' +e559 +e558 +e719 '-format=%%l:%%c: %%t %%n: %%m' format-instantiations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=warning --implicit-check-not=info --implicit-check-not=note --implicit-check-not=error --implicit-check-not=supplemental %s
// Columns count from 0.
extern "C" int printf(const char *, ...);
template <class T> void tg(T t) { printf("%d\n", t); }
// CHECK-DAG: {{^}}[[@LINE-1]]:49: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
// CHECK-DAG: {{^}}[[@LINE-2]]:49: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'const char *'{{$}}
template <class T> void once(T) { printf("%d\n", 1.5); }
// CHECK-DAG: {{^}}[[@LINE-1]]:49: warning 559: format '%d' specifies type 'int' which is inconsistent with argument no. 2 of type 'double'{{$}}
template <class T> struct L {
  T v;
  void go() { printf("%s", v); }
  // CHECK-DAG: {{^}}[[@LINE-1]]:27: warning 559: format '%s' specifies type 'char *' which is inconsistent with argument no. 2 of type 'int'{{$}}
};
void use() {
  tg(2.5);
  tg(3);
  tg("text");
  once(1);
  once('c');
  L<int> l;
  l.go();
  L<const char *> fine;
  fine.go();
}
