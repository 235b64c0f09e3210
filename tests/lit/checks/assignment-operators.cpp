// User-written copy and move assignment operators: members the body never assigns (1539,
// with a note at each member) and a body that does not start with a self-assignment test
// (1529).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e891 -e2701 -e534 -e1554 -e1555 assignment-operators.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1539:' --implicit-check-not=' 1529:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check +e891 -e2701 assignment-operators.cpp 2>&1 | FileCheck --check-prefix=PLAIN %s
namespace std {
template <class T> T *addressof(T &r) noexcept { return &r; }
void *memcpy(void *to, const void *from, unsigned long size);
}

class A{public: A():x(0),y(0){} A& operator=(const A& o){x=o.x; return *this;} int sum() const {return x+y;} private: int x; int y;};
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:35: warning 1539: member 'A::y' not assigned by assignment operator 'A::operator='{{$}}
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-2]]:129: supplemental 891: declared here{{$}}
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-3]]:35: warning 1529: assignment operator 'A::operator=' should check for self-assignment{{$}}
// PLAIN: assignment-operators.cpp  [[@LINE-4]]  warning 1539: member 'A::y' not assigned by assignment operator 'A::operator='
// PLAIN-NEXT: assignment-operators.cpp  [[@LINE-5]]  supplemental 891: declared here
// PLAIN-NEXT: assignment-operators.cpp  [[@LINE-6]]  warning 1529: assignment operator 'A::operator=' should check for self-assignment
class B{public: B():x(0),y(0){} B& operator=(const B& o){if (this == &o) return *this; x=o.x; y=o.y; return *this;} int sum() const {return x+y;} private: int x; int y;};

// Const and reference members are never candidates; an empty body reports every other.
struct Empty {
  int a;
  const int c;
  int &r;
  Empty &operator=(const Empty &o) { if (&o != this) {} return *this; }
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:9: warning 1539: member 'Empty::a' not assigned by assignment operator 'Empty::operator='{{$}}
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-5]]:6: supplemental 891: declared here{{$}}
};

// A non-const member function called on this object may assign anything; a const one
// does not stop the check.
struct Swapping {
  int a, b;
  Swapping() : a(0), b(0) {}
  Swapping(const Swapping &o) : a(o.a), b(o.b) {}
  void swap(Swapping &) {}
  int peek() const { return a; }
  Swapping &operator=(const Swapping &o) { if (this == std::addressof(o)) return *this; Swapping t(o); swap(t); return *this; }
  Swapping &operator=(Swapping &&o) { if (this == &o || o.a == 0) return *this; peek(); this->a = o.a; return *this; }
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:12: warning 1539: member 'Swapping::b' not assigned by assignment operator 'Swapping::operator='{{$}}
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-8]]:9: supplemental 891: declared here{{$}}
};

// Arrays written through memcpy or a subscript, members written in loops and switches,
// increments and addresses taken.
struct Arrays {
  char buf[8];
  int arr[4];
  int n, m, k, p;
  Arrays &operator=(const Arrays &o);
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:10: warning 1539: member 'Arrays::p' not assigned by assignment operator 'Arrays::operator='{{$}}
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-3]]:15: supplemental 891: declared here{{$}}
};
Arrays &Arrays::operator=(const Arrays &o) {
  if (this != &o) {}
  std::memcpy(buf, o.buf, sizeof buf);
  for (int i = 0; i < 4; ++i)
    this->arr[i] = o.arr[i];
  switch (o.n) { case 1: n = 1; break; default: ++m; }
  int *q = &k;
  (void) q;
  return *this;
}

// Members of class type assigned by their own operators, copied, moved or appended to;
// one only read by a const member function is not assigned.
namespace std { template <class T> T &&move(T &t) noexcept; }
struct Text { Text &operator=(const Text &); Text &operator=(Text &&); Text &operator+=(const char *); int size() const; };
struct Holder {
  Text name, path, note, kept;
  Holder &operator=(Holder &&o) { if (this != &o) { name = o.name; path = std::move(o.path); note += "x"; (void)kept.size(); } return *this; }
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:10: warning 1539: member 'Holder::kept' not assigned by assignment operator 'Holder::operator='{{$}}
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-3]]:25: supplemental 891: declared here{{$}}
};

// Self-tests that do not count: not the first statement, both sides the parameter, a
// local pointer.
struct Tests {
  int v;
  Tests &operator=(const Tests &o) { v = o.v; if (this == &o) return *this; return *this; }
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:9: warning 1529: assignment operator 'Tests::operator=' should check for self-assignment{{$}}
  Tests &operator=(Tests &&o) { if (&o == &o) return *this; v = o.v; return *this; }
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:9: warning 1529: assignment operator 'Tests::operator=' should check for self-assignment{{$}}
  Tests &operator=(int i) { Tests *p = this; if (this == p) return *this; v = i; return *this; }
};

// Defaulted, deleted and implicit operators are never examined.
struct Defaulted { int a, b; Defaulted &operator=(const Defaulted &) = default; };
struct Deleted { int a; Deleted &operator=(const Deleted &) = delete; };
struct Implicit { int a; };

// An operator defaulted at its definition out of the class is defaulted too: the members
// are assigned by the body the compiler makes, and no self-test is written.
struct Owned { Owned &operator=(Owned &&) noexcept; Owned &operator=(const Owned &); };
struct LateDefaulted {
  int a;
  Owned o;
  LateDefaulted &operator=(LateDefaulted &&) noexcept;
  LateDefaulted &operator=(const LateDefaulted &);
};
LateDefaulted &LateDefaulted::operator=(LateDefaulted &&) noexcept = default;
LateDefaulted &LateDefaulted::operator=(const LateDefaulted &) = default;
template <class T> struct LateBox {
  T v;
  LateBox &operator=(LateBox &&) noexcept;
};
template <class T> LateBox<T> &LateBox<T>::operator=(LateBox &&) noexcept = default;
void moveBoxes(LateBox<int> &a, LateBox<int> &b) { a = static_cast<LateBox<int> &&>(b); }

// In a template the dependent self-test counts.
template <class T> struct Box {
  T v;
  Box &operator=(const Box &o) { if (this != &o) v = o.v; return *this; }
};

// A self-test under a branch hint counts: an UNLIKELY or LIKELY macro's __builtin_expect,
// its `!!` and a negation leave the test as it is (rapidjson's GenericValue::operator=
// begins `if (RAPIDJSON_LIKELY(this != &rhs))`). A hinted test of something else does not.
#define HINT_LIKELY(x) __builtin_expect(!!(x), 1)
#define HINT_UNLIKELY(x) __builtin_expect(!!(x), 0)
struct Hinted {
  int v;
  Hinted &operator=(const Hinted &o) { if (HINT_LIKELY(this != &o)) v = o.v; return *this; }
  Hinted &operator=(Hinted &&o) { if (HINT_UNLIKELY(&o == this)) return *this; v = o.v; return *this; }
};
struct NotSelf {
  int v;
  NotSelf &operator=(const NotSelf &o) { if (HINT_LIKELY(v != o.v)) v = o.v; return *this; }
// CHECK: {{^}}assignment-operators.cpp:[[@LINE-1]]:11: warning 1529: assignment operator 'NotSelf::operator=' should check for self-assignment{{$}}
  NotSelf &operator=(NotSelf &&o) { if (!(this == &o) || v) v = o.v; return *this; }
};
