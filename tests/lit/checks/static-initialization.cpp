// Reads of variables that nothing has given a value yet: global data touched by a
// constructor while it may still wait for its run-time initialization (1938), and static
// locals read before any assignment (727, once per variable). A value is given by an
// initializer, an assignment, an array passed on as a pointer to non-const, or an address
// taken where the pointee may be written through.
// A read through a pointer to const gives no value: the first read is reported.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e727 +e1938 static-initialization.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 727:' --implicit-check-not=' 1938:' %s

int f();
void sink(int *);
void sinkConst(const int *);
void sinkAny(void *);
struct Pair { int a; int b; };

int plain;
int zero = 0;
int runtime = f();
constexpr int fixed = 4;

struct S {
  int m;
  static int shared;
  S() : m(runtime) {
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:10: note 1938: constructor 'S::S' accesses global data{{$}}
    plain = 1;
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:4: note 1938: constructor 'S::S' accesses global data{{$}}
    shared = zero + fixed + (int)sizeof(runtime);
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:4: note 1938: constructor 'S::S' accesses global data{{$}}
    static int counter = 0;
    int local = counter;
    auto l = [] { return plain; };
    (void)l; (void)local;
  }
  void method() { plain = 2; }
};
int S::shared = f();

int reads() {
  static int n;
  int first = n;
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:14: info 727: static local symbol 'n' not explicitly initialized{{$}}
  first += n;
  static int assigned;
  assigned = 5;
  first += assigned;
  static int measured;
  first += (int)sizeof(measured);
  first += measured;
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:11: info 727: static local symbol 'measured' not explicitly initialized{{$}}
  static int initialized = 3;
  static decltype(initialized + 1) typed;
  first += typed + initialized;
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:11: info 727: static local symbol 'typed' not explicitly initialized{{$}}
  return first;
}

int givenValues() {
  static int decayed[4];
  sink(decayed);
  static int readOnly[4];
  sinkConst(readOnly);
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:12: info 727: static local symbol 'readOnly' not explicitly initialized{{$}}
  static int viaVoid[4];
  sinkAny(viaVoid);
  static int addressed;
  sink(&addressed);
  static Pair member;
  sink(&member.b);
  static int pointedConst;
  const int *cp = &pointedConst;
// CHECK: {{^}}static-initialization.cpp:[[@LINE-1]]:19: info 727: static local symbol 'pointedConst' not explicitly initialized{{$}}
  static int pointed;
  int *p = &pointed;
  static int arith[4];
  sink(arith + 1);
  return decayed[0] + readOnly[0] + viaVoid[0] + addressed + member.a + *cp + *p + pointedConst + pointed + arith[0];
}
