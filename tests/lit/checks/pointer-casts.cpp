// Casts involving pointers in C++: C-style casts that drop const or volatile (1773),
// casts other than dynamic_cast whose result is tested against null (1774), and
// redundant casts (981).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9076 +e981 +e1773 +e1774 pointer-casts.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9076:' --implicit-check-not=' 981:' --implicit-check-not=' 1773:' --implicit-check-not=' 1774:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check pointer-casts.cpp 2>&1 | FileCheck --check-prefix=PLAIN %s

void use(char *);
void useInt(int &);

struct B { virtual ~B(); };
struct D : B {};

void qualifiers(const char *cp, const volatile int &cvi, volatile int *vp) {
  use((char *) cp);
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:6: info 1773: casting away const qualifier without const_cast ('const char *' to 'char *'){{$}}
// PLAIN: pointer-casts.cpp  [[@LINE-2]]  info 1773: casting away const qualifier without const_cast ('const char *' to 'char *')
  useInt((int &) cvi);
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:9: info 1773: casting away const qualifier without const_cast ('const volatile int' to 'int'){{$}}
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-2]]:9: info 1773: casting away volatile qualifier without const_cast ('const volatile int' to 'int'){{$}}
  int *p = (int *) vp;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:11: info 1773: casting away volatile qualifier without const_cast ('volatile int *' to 'int *'){{$}}
  // A const_cast, a cast that keeps the qualifier, a value conversion: nothing.
  use(const_cast<char *>(cp));
  const char *same = (const char *) cp;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:21: note 981: cast of expression of type 'const char *' to same type is redundant{{$}}
  int value = (int) cvi;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:14: note 981: cast of expression of type 'int' to same type is redundant{{$}}
  (void) p; (void) same; (void) value;
}

bool tests(B *b) {
  if (static_cast<D *>(b))
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:6: info 1774: only dynamic_cast can indicate a failure by returning null -- cast from 'B *' to 'D *' will not be checked at runtime{{$}}
    return true;
  if (dynamic_cast<D *>(b))
    return true;
  bool r = static_cast<D *>(b) == nullptr;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:11: info 1774: only dynamic_cast can indicate a failure by returning null -- cast from 'B *' to 'D *' will not be checked at runtime{{$}}
  r = r || 0 != (D *) b;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:16: info 1774: only dynamic_cast can indicate a failure by returning null -- cast from 'B *' to 'D *' will not be checked at runtime{{$}}
  r = r || (static_cast<D *>(b)) == nullptr;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:12: info 1774: only dynamic_cast can indicate a failure by returning null -- cast from 'B *' to 'D *' will not be checked at runtime{{$}}
  return r || nullptr == nullptr;
}

enum E { E0 };
struct Value { int v; };

struct Copyable {
  int n;
  Copyable &operator=(const Copyable &) = default;
};

int redundant(int i, bool flag, E e, Value v) {
  i = (int) i + int(i) + static_cast<int>(i);
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:6: note 981: cast of expression of type 'int' to same type is redundant{{$}}
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-2]]:16: note 981: cast of expression of type 'int' to same type is redundant{{$}}
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-3]]:25: note 981: cast of expression of type 'int' to same type is redundant{{$}}
  flag = (bool) flag;
// CHECK: {{^}}pointer-casts.cpp:[[@LINE-1]]:9: note 981: cast of expression of type 'bool' to same type is redundant{{$}}
  // Another constness of a reference, an enumeration, a class: nothing.
  const int &r = (const int &) i;
  e = (E) e;
  e = (E) E0;
  Value w = (Value) v;
  return r + w.v;
}
