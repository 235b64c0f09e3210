// One function declaration at a time, in C++: public virtual functions (1731), dynamic
// exception specifications (1906), inline redeclarations (1727, 1728), comparison
// operators (9444 to 9446), replaced allocation functions (1771), special members without
// noexcept (9404 to 9406) and the shape of assignment operators (9407 to 9412).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -std=c++14 -e686 -w0 +e1731 +e1906 +e1727 +e1728 +e936 +e937 +e579 +e9401 +e9402 +e9403 +e9444 +e9445 +e9446 +e1771 +e9404 +e9405 +e9406 +e9410 +e9411 +e9412 +e9407 +e9408 +e9409 +e9175 +e891 function-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1731:' --implicit-check-not=' 1906:' --implicit-check-not=' 1727:' --implicit-check-not=' 1728:' --implicit-check-not=' 936:' --implicit-check-not=' 937:' --implicit-check-not=' 579:' --implicit-check-not=' 9401:' --implicit-check-not=' 9402:' --implicit-check-not=' 9403:' --implicit-check-not=' 9444:' --implicit-check-not=' 9445:' --implicit-check-not=' 9446:' --implicit-check-not=' 1771:' --implicit-check-not=' 9404:' --implicit-check-not=' 9405:' --implicit-check-not=' 9406:' --implicit-check-not=' 9410:' --implicit-check-not=' 9411:' --implicit-check-not=' 9412:' --implicit-check-not=' 9407:' --implicit-check-not=' 9408:' --implicit-check-not=' 9409:' --implicit-check-not=' 9175:' --implicit-check-not=' 891:' %s

// Public virtual functions, including overriders; private ones and destructors are not.
struct Base {
  virtual void run();
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:15: info 1731: public virtual function 'Base::run(void)'{{$}}
  virtual ~Base();
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:10: note 9404: destructor for class 'Base' should be declared 'noexcept'{{$}}
  void plain();
  virtual void hidden() = 0;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:15: info 1731: public virtual function 'Base::hidden(void)'{{$}}
private:
  virtual void secret();
};
struct Derived : Base {
  void run() override;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:7: info 1731: public virtual function 'Derived::run(void)'{{$}}
  void hidden() override;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:7: info 1731: public virtual function 'Derived::hidden(void)'{{$}}
};

// Dynamic exception specifications; noexcept is none.
void thrower() throw();
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:5: note 1906: exception specification for function 'thrower'{{$}}
void thrower_list() throw(int);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:5: note 1906: exception specification for function 'thrower_list'{{$}}
void nothrow() noexcept;

// inline only at the definition, or only at the first declaration.
void early();
inline void early() { }
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:12: info 1727: function 'early' declared inline here was not previously declared inline{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-3]]:5: supplemental 891: previous declaration is here{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-3]]:12: note 9175: function 'early(void)' has void return type and no external side-effects{{$}}
inline void later();
void later() { }
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:5: info 1728: function 'later' was previously declared inline{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-3]]:12: supplemental 891: previous declaration is here{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-3]]:5: note 9175: function 'later(void)' has void return type and no external side-effects{{$}}
inline void both();
inline void both() { }
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:12: note 9175: function 'both(void)' has void return type and no external side-effects{{$}}

// Comparison operators: members, not noexcept (noexcept(true) counts as noexcept here),
// different parameter types.
struct Cmp {
  bool operator==(const Cmp &) const;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:7: note 9444: user declared comparison operator 'Cmp::operator==' is a member function{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:7: note 9445: user declared comparison operator 'Cmp::operator==' is not noexcept{{$}}
  bool operator<(const Cmp &) const noexcept;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:7: note 9444: user declared comparison operator 'Cmp::operator<' is a member function{{$}}
};
bool operator!=(const Cmp &, const Cmp &) noexcept;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:29: note 9403: function 'operator!=' parameter 2 has same unqualified type ('const Cmp &') as previous parameter{{$}}
bool operator>(const Cmp &, Cmp &) noexcept(true);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:5: note 9446: user declared comparison operator 'operator>' does not have identical parameter types{{$}}
bool operator<=(const Cmp &, const Cmp &) noexcept(false);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:29: note 9403: function 'operator<=' parameter 2 has same unqualified type ('const Cmp &') as previous parameter{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:5: note 9445: user declared comparison operator 'operator<=' is not noexcept{{$}}
bool operator>=(const Cmp &, const Cmp &) = delete;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:29: note 9403: function 'operator>=' parameter 2 has same unqualified type ('const Cmp &') as previous parameter{{$}}

// Special members need a plain noexcept: noexcept(true) does not do, defaulted and
// deleted members are left alone.
struct Dtor { ~Dtor() noexcept(true); };
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:14: note 9404: destructor for class 'Dtor' should be declared 'noexcept'{{$}}
struct DtorPlain { ~DtorPlain() noexcept; };
struct DtorNone { ~DtorNone(); };
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:18: note 9404: destructor for class 'DtorNone' should be declared 'noexcept'{{$}}
struct DtorDefault { ~DtorDefault() = default; };

struct Move {
  Move(Move &&);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:2: note 9405: move constructor for class 'Move' should be declared 'noexcept'{{$}}
  Move(Move &&, int = 0) noexcept;
  virtual Move &operator=(Move &&) noexcept;
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:16: info 1731: public virtual function 'Move::operator=(Move &&)'{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:16: note 9410: move assignment operator 'Move::operator=' should not be virtual{{$}}
  Move &operator=(const Move &&);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:8: note 9406: move assignment operator 'Move::operator=' should be declared 'noexcept'{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:18: note 9411: move assignment operator 'Move::operator=' should take a non-const reference type{{$}}
  const Move &operator=(Move &);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:24: note 9408: copy assignment operator 'Move::operator=' should take a const reference type{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:8: note 9409: copy assignment operator 'Move::operator=' should return a non-const lvalue-reference type{{$}}
  Move operator=(Move);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:17: note 9408: copy assignment operator 'Move::operator=' should take a const reference type{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:2: note 9409: copy assignment operator 'Move::operator=' should return a non-const lvalue-reference type{{$}}
};
struct Copy {
  Copy &operator=(const Copy &) noexcept;
  Copy &operator=(Copy &);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:18: note 9408: copy assignment operator 'Copy::operator=' should take a const reference type{{$}}
  const Copy &operator=(const Copy &&);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:14: note 9406: move assignment operator 'Copy::operator=' should be declared 'noexcept'{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:24: note 9411: move assignment operator 'Copy::operator=' should take a non-const reference type{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-3]]:8: note 9412: move assignment operator 'Copy::operator=' should return a non-const lvalue-reference type{{$}}
};
struct Fine {
  Fine(Fine &&) noexcept;
  Fine &operator=(Fine &&) noexcept;
  Fine &operator=(const Fine &) = default;
  Fine(const Fine &) = delete;
};

// Replaced global allocation functions; a class's own operator new replaces nothing.
typedef unsigned long size_t;
void *operator new(size_t n) { return (void *)n; }
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:0: note 9401: function 'operator new' returns pointer to void{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:6: info 1771: function 'operator new' replaces global function{{$}}
void operator delete(void *p) noexcept { (void)p; }
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:21: note 9402: function 'operator delete' parameter 1 is void pointer{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-2]]:5: info 1771: function 'operator delete' replaces global function{{$}}
// CHECK: {{^}}function-declarations.cpp:[[@LINE-3]]:5: note 9175: function 'operator delete(void *)' has void return type and no external side-effects{{$}}
struct Pool { void *operator new(size_t n); };
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:14: note 9401: function 'Pool::operator new' returns pointer to void{{$}}


// In C++ an unscoped enumeration is not compatible with the type it promotes to.
enum Mode { ModeA, ModeB };
void va_mode(Mode m, ...);
// CHECK: {{^}}function-declarations.cpp:[[@LINE-1]]:18: warning 579: parameter preceding ellipsis cannot be 'a promotable integer type'{{$}}
