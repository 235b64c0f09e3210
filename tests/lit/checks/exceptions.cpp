// Exceptions against the handlers around them and the exception specifications of the
// functions they leave (1550 outside try blocks, 1560, 1559 in destructors), overriders
// allowing more than the functions they override (1562), handlers covered by an earlier
// handler (1775), assignment operators without an lvalue ref-qualifier (9185), literal
// operators and their uses (9433, 9434). With +fet a function without a dynamic
// specification throws nothing; with +fxt an extern "C" function may throw.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 -std=c++14 +e9433 +e9434 +e1550 +e1559 +e1560 +e1562 +e9185 +e1775 +e891 exceptions.cpp 2>&1 | FileCheck --strict-whitespace --check-prefixes=CHECK,PLAIN --implicit-check-not=' 1550:' --implicit-check-not=' 1559:' --implicit-check-not=' 1560:' --implicit-check-not=' 1562:' --implicit-check-not=' 1775:' --implicit-check-not=' 9185:' --implicit-check-not=' 9433:' --implicit-check-not=' 9434:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 -std=c++14 +e9433 +e9434 +e1550 +e1559 +e1560 +e1562 +e9185 +e1775 +e891 +fet exceptions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1550:' --implicit-check-not=' 1559:' --implicit-check-not=' 1560:' --implicit-check-not=' 1562:' --implicit-check-not=' 1775:' --implicit-check-not=' 9185:' --implicit-check-not=' 9433:' --implicit-check-not=' 9434:' --implicit-check-not=' 891:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 -std=c++14 +e9433 +e9434 +e1550 +e1559 +e1560 +e1562 +e9185 +e1775 +e891 +fxt exceptions.cpp 2>&1 | FileCheck --strict-whitespace --check-prefixes=CHECK,PLAIN,XT --implicit-check-not=' 1550:' --implicit-check-not=' 1559:' --implicit-check-not=' 1560:' --implicit-check-not=' 1562:' --implicit-check-not=' 1775:' --implicit-check-not=' 9185:' --implicit-check-not=' 9433:' --implicit-check-not=' 9434:' --implicit-check-not=' 891:' %s
struct A {};
struct B {};
struct Base {};
struct Derived : Base {};
void throwsAB() throw(A, B);
void throwsA() throw(A);
void anything();
void nothing() noexcept;
extern "C" void cfunc();
__attribute__((nothrow)) void quiet();
void onlyA() throw(A) {
  throwsAB();
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:2: warning 1550: exception 'B' thrown by function 'throwsAB(void)' is not on throw-list of function 'onlyA(void)'{{$}}
  throwsA();
  nothing();
  try {
    throwsAB();
  } catch (B &) {
  }
}
void none() throw() {
  anything();
// PLAIN: {{^}}exceptions.cpp:[[@LINE-1]]:2: warning 1550: exception '...' thrown by function 'anything(void)' is not on throw-list of function 'none(void)'{{$}}
  cfunc();
// XT: {{^}}exceptions.cpp:[[@LINE-1]]:2: warning 1550: exception '...' thrown by function 'cfunc(void)' is not on throw-list of function 'none(void)'{{$}}
  quiet();
}
void local() throw() {
  try {
    throw Derived();
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:4: warning 1560: uncaught exception 'Derived' not on throw-list of function 'local(void)'{{$}}
  } catch (A &) {
  }
}
struct Holder {
  ~Holder() {
    try {
      throw B();
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:6: warning 1559: uncaught exception 'B' may be thrown in destructor 'Holder::~Holder(void)'{{$}}
    } catch (A &) {
    }
  }
};
void rethrow() throw(A) {
  try {
    throwsAB();
  } catch (...) {
    throw;
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:4: warning 1560: uncaught exception 'B' not on throw-list of function 'rethrow(void)'{{$}}
  }
}
void handlers() {
  try {
    anything();
  } catch (Base &) {
  } catch (Derived &) {
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:4: info 1775: catch block does not catch any declared exceptions{{$}}
// CHECK-NEXT: {{^}}exceptions.cpp:[[@LINE-3]]:4: supplemental 891: exception of type 'Derived &' will be handled here{{$}}
  } catch (A &) {
  } catch (...) {
  }
}
struct Shape {
  virtual void draw() throw(A);
  virtual void size() throw();
};
struct Circle : Shape {
  void draw() throw(B) override;
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:2: warning 1562: exception specification for 'Circle::draw' is not a subset of 'Shape::draw'{{$}}
// CHECK-NEXT: {{^}}exceptions.cpp:[[@LINE-6]]:2: supplemental 891: overridden function declared here{{$}}
  void size() throw() override;
};
struct Assign {
  Assign &operator=(const Assign &) &;
  Assign &operator+=(int) &&;
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:10: note 9185: assignment operator 'Assign::operator+=' declared without lvalue ref-qualifier{{$}}
  Assign &operator-=(int);
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:10: note 9185: assignment operator 'Assign::operator-=' declared without lvalue ref-qualifier{{$}}
};
long double operator""_kg(long double v);
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:12: note 9433: literal operator function 'operator""_kg(long double)' declared{{$}}
long double weight = 2.0_kg;
// CHECK: {{^}}exceptions.cpp:[[@LINE-1]]:24: note 9434: user-defined literal with suffix _kg used{{$}}
