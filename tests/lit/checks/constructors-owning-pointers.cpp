// A new expression whose value a standard owning pointer takes at once (constructed from
// it, reset to it) is deleted with that pointer: the class needs no destructor or copy
// operation of its own for it (1524, 1733, 1732). A raw pointer member (whose class an
// owning member already keeps from being copied: 1524 only), or a container of pointers
// that owns none of them, keeps the messages.
// RUN: cd %S && not %tarvex -b -h1 '-width(0)' %hostlnt -w1 '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e1733 +e1732 +e1524 constructors-owning-pointers.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1733:' --implicit-check-not=' 1732:' --implicit-check-not=' 1524:' %s
#include <memory>
#include <vector>

struct Eval { int depth; };
struct Printer {
  std::unique_ptr<Eval> eval;
  std::shared_ptr<Eval> shared;
  std::unique_ptr<int[]> buffer;
  Printer(bool b, int n) : shared(b ? new Eval() : nullptr), buffer(new int[n]) {
    eval.reset(new Eval());
    shared = std::shared_ptr<Eval>(new Eval());
  }
};

struct Raw {
  int *p;
  std::unique_ptr<int> q;
  Raw() : p(new int), q(new int) {}
// CHECK: {{^}}constructors-owning-pointers.cpp:[[@LINE-1]]:12: warning 1524: new in constructor for class 'Raw' which has no explicit destructor{{$}}
};

struct Pointers {
  std::vector<int *> v;
  Pointers() { v.push_back(new int); }
// CHECK: {{^}}constructors-owning-pointers.cpp:[[@LINE-1]]:27: info 1733: new in constructor for class 'Pointers' which has no user-provided copy constructor{{$}}
// CHECK: {{^}}constructors-owning-pointers.cpp:[[@LINE-2]]:27: info 1732: new in constructor for class 'Pointers' which has no user-provided copy assignment operator{{$}}
// CHECK: {{^}}constructors-owning-pointers.cpp:[[@LINE-3]]:27: warning 1524: new in constructor for class 'Pointers' which has no explicit destructor{{$}}
};
