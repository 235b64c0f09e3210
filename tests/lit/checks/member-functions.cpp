// Member functions and deallocation functions: operator[] without a const twin (9187),
// member operator delete without a size (1531), virtual functions introduced in a final
// class (1779), overrides of another access (1768), operator delete not testing its
// pointer first (1532), and repeated or zero alignment attributes (9205, 9203).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9187 +e9205 +e9203 +e891 -e2701 -e715 -e9441 member-functions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9187:' --implicit-check-not=' 1531:' --implicit-check-not=' 1779:' --implicit-check-not=' 1768:' --implicit-check-not=' 1532:' --implicit-check-not=' 9205:' --implicit-check-not=' 9203:' %s

typedef unsigned long size_t;

struct Subscript {
  int &operator[](int);
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:7: note 9187: non-const overloaded subscript operator 'Subscript::operator[](int)' declared without a corresponding const version{{$}}
  int &operator[](long);
  const int &operator[](long) const;
  int &operator[](char);
  const int &operator[](char) const volatile;
// CHECK: {{^}}member-functions.cpp:[[@LINE-2]]:7: note 9187: non-const overloaded subscript operator 'Subscript::operator[](char)' declared without a corresponding const version{{$}}
  int &operator[](short) = delete;
};

struct Open {
  void operator delete(void *p) { if (p == 0) return; }
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:7: warning 1531: member allocation function 'Open::operator delete' of non-final class 'Open' does not reference the allocation size{{$}}
  void operator delete[](void *p, size_t n) { if (!p) return; (void) n; }
};
struct Closed final {
  void operator delete(void *p) { if (p) {} }
};

struct Base { virtual void f(); virtual void g(); protected: virtual void h(); };
struct Last final : Base {
  virtual void f();
  virtual void introduced();
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:15: info 1779: virtual function 'Last::introduced' introduced in class 'Last' which is marked as 'final'{{$}}
  void plain();
private:
  void g() override;
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:7: info 1768: private virtual function 'Last::g(void)' overrides public function in base class 'Base'{{$}}
protected:
  void h() override;
};

int ok;
struct Deleter {
  void operator delete(void *p, size_t) { if (p == nullptr || ok) return; }
  void operator delete[](void *p, size_t) { if (ok || p == nullptr) return; }
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:7: warning 1532: 'Deleter::operator delete[](void *, size_t)' should check first parameter for null{{$}}
};
void operator delete(void *p) noexcept { int *q = 0; if (q == 0) return; }
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:5: warning 1532: 'operator delete(void *)' should check first parameter for null{{$}}
void operator delete[](void *p) noexcept { }

alignas(8) alignas(16) int v;
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:11: note 9205: declaration of 'v' contains multiple alignment attributes{{$}}
// CHECK: {{^}}member-functions.cpp:[[@LINE-2]]:0: supplemental 891: previous alignment attribute is here{{$}}
alignas(int) int w;
alignas(0) int z;
// CHECK: {{^}}member-functions.cpp:[[@LINE-1]]:8: note 9203: declaration of 'z' contains an alignment attribute whose expression evaluates to zero{{$}}
