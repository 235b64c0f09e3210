// Member functions whose returns hand out a member of their own object: a const function
// returning a pointer member as a pointer to non-const (1537), a member of lower access by
// address or reference to non-const data (1536) or as a pointer value (1535).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1535 +e1536 +e1537 member-exposure.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1535:' --implicit-check-not=' 1536:' --implicit-check-not=' 1537:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check -e1535 -e1537 member-exposure.cpp 2>&1 | FileCheck --check-prefix=PLAIN %s

class C {
  int *p_;
  int v_;
  int buf_[4];
  void (*fp_)();
public:
  int v;
  C() : p_(0), v_(0), buf_(), fp_(0), v(0) {}
  int *get() const { return p_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:21: warning 1537: const member function 'C::get' exposes pointer member 'C::p_' as pointer to non-const{{$}}
// CHECK: {{^}}member-exposure.cpp:[[@LINE-2]]:21: warning 1535: member function 'C::get' exposes lower access pointer member 'C::p_'{{$}}
  const int *cget() const { return p_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:28: warning 1535: member function 'C::cget' exposes lower access pointer member 'C::p_'{{$}}
  int &value() { return v_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:17: warning 1536: member function 'C::value' exposes lower access member 'C::v_'{{$}}
// PLAIN: member-exposure.cpp  [[@LINE-2]]  warning 1536: member function 'C::value' exposes lower access member 'C::v_'
  const int &cvalue() const { return v_; }
  int *addr() { return &this->v_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:16: warning 1536: member function 'C::addr' exposes lower access member 'C::v_'{{$}}
  int *data() { return buf_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:16: warning 1536: member function 'C::data' exposes lower access member 'C::buf_'{{$}}
// CHECK: {{^}}member-exposure.cpp:[[@LINE-2]]:16: warning 1535: member function 'C::data' exposes lower access pointer member 'C::buf_'{{$}}
  int &at(int i) { return buf_[i]; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:19: warning 1536: member function 'C::at' exposes lower access member 'C::buf_'{{$}}
  int &first() { return *buf_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:17: warning 1536: member function 'C::first' exposes lower access member 'C::buf_'{{$}}
  // A public member, a member of another object, a copy and a function pointer: nothing.
  int &pub() { return v; }
  int *other(C &o) { return o.p_; }
  int copy() { return v_; }
  void (*callback() const)() { return fp_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:31: warning 1535: member function 'C::callback' exposes lower access pointer member 'C::fp_'{{$}}
  // A lambda's returns belong to no member function of the class.
  int *viaLambda() { auto l = [this]() -> int * { return &v_; }; return l(); }
protected:
  int &prot() { return v_; }
// CHECK: {{^}}member-exposure.cpp:[[@LINE-1]]:16: warning 1536: member function 'C::prot' exposes lower access member 'C::v_'{{$}}
private:
  int &priv() { return v_; }
  int *privp() { return p_; }
};

struct S {
  int &get() { return v_; }
protected:
  int v_;
};
// CHECK: {{^}}member-exposure.cpp:[[@LINE-4]]:15: warning 1536: member function 'S::get' exposes lower access member 'S::v_'{{$}}

int *free_function(C &c) { return c.other(c); }
