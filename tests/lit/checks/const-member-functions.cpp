// Member function definitions that could be declared const (1762).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e1762 const-member-functions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1762:' %s

class Counter {
  int n;
public:
  int get() { return n; }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:6: info 1762: member function 'Counter::get' could be made const{{$}}
  void inc() { ++n; }
  virtual int peek() { return n; }
};

void take_ref(int &);
void take_cref(const int &);
void take_ptr(int *);
void take_this(struct Holder *);
void take_bytes(void *);
void take_const_bytes(const void *);

struct Holder {
  int m;
  mutable int cache;
  int *p;
  int arr[4];
  int getter() const { return m; }
  // Reading members, calling const methods, writing mutable members, handing members out
  // as references or pointers to const: could be const.
  int readsOnly() { return m + getter(); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:6: info 1762: member function 'Holder::readsOnly' could be made const{{$}}
  void setsMutable() { cache = 1; }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:7: info 1762: member function 'Holder::setsMutable' could be made const{{$}}
  void passesCref() { take_cref(m); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:7: info 1762: member function 'Holder::passesCref' could be made const{{$}}
  const int *exposesConst() { return &m; }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:13: info 1762: member function 'Holder::exposesConst' could be made const{{$}}
  void bindsCref() { const int &r = m; (void)r; }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:7: info 1762: member function 'Holder::bindsCref' could be made const{{$}}
  int readsElement(int i) { return *(arr + i); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:6: info 1762: member function 'Holder::readsElement' could be made const{{$}}
  void passesConstBytes(int i) { take_const_bytes(arr + i); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:7: info 1762: member function 'Holder::passesConstBytes' could be made const{{$}}
  // Changing the object, or handing it out for change: not.
  void setsMember() { m = 1; }
  void setsArray() { arr[1] = 2; }
  // An element of a member array reached by pointer arithmetic, written or handed out.
  void setsElement(int i) { *(arr + i) = 2; }
  void setsElementFromEnd(int i) { *(arr + 4 - i) = 2; }
  void setsElementReversed(int i) { *(i + arr) = 2; }
  void passesBytes(int i) { take_bytes(arr + i); }
  void passesRef() { take_ref(m); }
  int *exposes() { return &m; }
  void passesAddress() { take_ptr(&m); }
  void passesThis() { take_this(this); }
  void callsInc() { inc(); }
  void callsIncThis() { this->inc(); }
  void inc() { ++m; }
  void throughPointer() { *p = 1; }
  void bindsRef() { int &r = m; (void)r; }
  // (*this).m escapes the walkers; the side-effect summary sees the change.
  void derefThis() { (*this).m = 3; }
  // A const twin, a static method and a constructor are left alone.
  int twin() { return m; }
  int twin() const { return m; }
  static int st() { return 0; }
  Holder() : m(0), cache(0), p(0) {}
};

// Members of class templates and lambdas' call operators are left alone.
template <typename T> struct Box {
  T v;
  T get() { return v; }
};
Box<int> box;
int lambdas() {
  auto l = [] { return 1; };
  return l();
}

// A call through a pointer to member calls a method of the type the pointer gives: one
// that is not const changes the object; one through a pointer to a const method does not.
struct Dispatch {
  int n;
  void step() { ++n; }
  int value() const { return n; }
  void run() { (this->*act)(); }
  int look() { return (this->*view)(); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:6: info 1762: member function 'Dispatch::look' could be made const{{$}}
  void (Dispatch::*act)();
  int (Dispatch::*view)() const;
};

// A call through a pointer to a function takes the parameters of the pointer's prototype:
// the object, or a member, handed to one taking a pointer or reference to non-const is
// open to change; handed to one taking a pointer or reference to const it is not.
struct Adapter {
  int n;
  int (*index)(Adapter *self, int i);
  int (*peek)(const Adapter *self, int i);
  void (*bump)(int &);
  void (*show)(const int &);
  int byMember(int i) { return index(this, i); }
  int byDereference(int i) { return (*index)(this, i); }
  void byReference() { bump(n); }
  int byParameter(int (*f)(Adapter *)) { return f(this); }
  int toConst(int i) { return peek(this, i); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:6: info 1762: member function 'Adapter::toConst' could be made const{{$}}
  void toConstReference() { show(n); }
// CHECK: {{^}}const-member-functions.cpp:[[@LINE-1]]:7: info 1762: member function 'Adapter::toConstReference' could be made const{{$}}
};
