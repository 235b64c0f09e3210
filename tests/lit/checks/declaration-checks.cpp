// Declarations in C++: static or thread-local variables of non-POD type (1756), arrays
// (9436), declarations without a definition in the module (2701), explicit
// specializations away from their template (1576 with its note) and the kind words of 956.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e956 +e9436 +e1576 -std=c++17 declaration-checks.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 2701:' --implicit-check-not=' 956:' --implicit-check-not=' 1756:' --implicit-check-not=' 9436:' --implicit-check-not=' 1576:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check declaration-checks.cpp 2>&1 | FileCheck --check-prefix=PLAIN %s
#include "Inputs/declarations.h"
// CHECK: {{^}}Inputs/declarations.h:2:11: note 956: extern variable 'variableInHeader' of type 'int' is neither const nor atomic{{$}}

struct T { T(); ~T(); };
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:11: info 2701: function 'T::T' declared outside of header is not defined in the same source file{{$}}
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-2]]:16: info 2701: function 'T::~T' declared outside of header is not defined in the same source file{{$}}
T t;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:2: info 1756: variable 't' has 'static' storage duration and non-POD type 'T'{{$}}
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-2]]:2: note 956: extern variable 't' of type 'T' is neither const nor atomic{{$}}
// PLAIN: declaration-checks.cpp  [[@LINE-3]]  info 1756: variable 't' has 'static' storage duration and non-POD type 'T'
thread_local T perThread;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:15: info 1756: variable 'perThread' has 'thread' storage duration and non-POD type 'T'{{$}}
static int i;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:11: note 956: static variable 'i' of type 'int' is neither const nor atomic{{$}}
namespace {
int hidden;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:4: note 956: global variable '(anonymous namespace)::hidden' of type 'int' is neither const nor atomic{{$}}
}

int a[3];
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:4: note 9436: symbol 'a' has array type 'int[3]'{{$}}
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-2]]:4: note 956: extern variable 'a' of type 'int[3]' is neither const nor atomic{{$}}
int (&r)[3] = a;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:6: note 9436: symbol 'r' has array type 'int (&)[3]'{{$}}
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-2]]:6: note 956: extern variable 'r' of type 'int (&)[3]' is neither const nor atomic{{$}}
extern int a[3];
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:11: note 956: extern variable 'a' of type 'int[3]' is neither const nor atomic{{$}}

class C {
  static constexpr int table[2] = {1, 2};
  static int counter;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:13: note 956: static variable 'C::counter' of type 'int' is neither const nor atomic{{$}}
  char name[8];
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:7: note 9436: symbol 'C::name' has array type 'char[8]'{{$}}
  void privateMethod();
  virtual void pure() = 0;
public:
  void publicMethod();
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:7: info 2701: function 'C::publicMethod' declared outside of header is not defined in the same source file{{$}}
  void defined() {}
  C() = default;
  C(const C &) = delete;
};

template <> void specialize<int>(int) {}
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:17: warning 1576: explicit specialization is not in the same file as specialized function template 'specialize'{{$}}
// CHECK: {{^}}Inputs/declarations.h:3:24: supplemental 891: previous declaration is here{{$}}
template <class T> void local(T) {}
template <> void local<int>(int) {}

int user() {
  static int calls;
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:13: note 956: static local variable 'calls' of type 'int' is neither const nor atomic{{$}}
  const int limit = 1;
  return declaredInHeader(variableInHeader) + calls + limit + i + hidden + r[0];
}

// What a macro of the module writes out is defined in the module: methods defined by
// FORWARD and a variable defined by COUNTER; the method it is not given keeps 2701.
struct Repeater {
  void onStart(int);
  void onEnd(int);
  void onSkip(int);
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-1]]:7: info 2701: function 'Repeater::onSkip' declared outside of header is not defined in the same source file{{$}}
};
#define FORWARD(Name) void Repeater::Name(int) {}
FORWARD(onStart)
FORWARD(onEnd)
extern int counted;
#define COUNTER(name) int name = 0;
COUNTER(counted)
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-3]]:11: note 956: extern variable 'counted' of type 'int' is neither const nor atomic{{$}}
// CHECK: {{^}}declaration-checks.cpp:[[@LINE-2]]:8: note 956: extern variable 'counted' of type 'int' is neither const nor atomic{{$}}
