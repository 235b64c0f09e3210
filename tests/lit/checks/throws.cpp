// What a throw expression throws and where: a throw outside a try block in a destructor
// (1546 with the destructor's note), a rethrow outside every handler (9156), a thrown NULL
// macro (1419), a type the function's throw list does not cover (1549, and under +fet for
// every function) and a thrown object not derived from std::exception (3902).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++14 +e1546 +e891 +e9156 +e1419 +e1549 -e893 throws.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1546:' --implicit-check-not=' 891:' --implicit-check-not=' 9156:' --implicit-check-not=' 1419:' --implicit-check-not=' 1549:' --implicit-check-not=' 3902:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++14 +e1549 +fet throws.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=ET --implicit-check-not=' 1549:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++14 +e3902 throws.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=STD --implicit-check-not=' 3902:' %s
// RUN: cd %S/Inputs && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c++14 +e3902 throws-without-std.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=NOSTD --implicit-check-not=' 3902:' %S/Inputs/throws-without-std.cpp
namespace std {
class exception { public: virtual ~exception(); };
class runtime_error : public exception { public: runtime_error(const char *); };
}
#define NULL 0
struct Base {};
struct Derived : Base {};
struct Private : private Base {};

// A public base in the throw list covers the derived class; a private one does not.
void publicBase() throw(Base) { throw Derived(); }
// STD: {{^}}throws.cpp:[[@LINE-1]]:32: note 3902: thrown object of type 'Derived' is not a class derived from std::exception{{$}}
void privateBase() throw(Base) { throw Private(); }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:33: warning 1549: exception of type 'Private' thrown from function 'privateBase(void)' is not in throw list{{$}}
// ET: {{^}}throws.cpp:[[@LINE-2]]:33: warning 1549: exception of type 'Private' thrown from function 'privateBase(void)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-3]]:33: note 3902: thrown object of type 'Private' is not a class derived from std::exception{{$}}
void empty(int x) throw() { throw x; }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:28: warning 1549: exception of type 'int' thrown from function 'empty(int)' is not in throw list{{$}}
// ET: {{^}}throws.cpp:[[@LINE-2]]:28: warning 1549: exception of type 'int' thrown from function 'empty(int)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-3]]:28: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}
// Without a dynamic exception specification only under +fet.
void unlisted() { throw 1; }
// ET: {{^}}throws.cpp:[[@LINE-1]]:18: warning 1549: exception of type 'int' thrown from function 'unlisted(void)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-2]]:18: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}
// Inside a try block nothing is said.
void guarded() throw() { try { throw 1; } catch (...) {} }
// STD: {{^}}throws.cpp:[[@LINE-1]]:31: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}

void standard() { throw std::runtime_error("x"); }
// ET: {{^}}throws.cpp:[[@LINE-1]]:18: warning 1549: exception of type 'std::runtime_error' thrown from function 'standard(void)' is not in throw list{{$}}
void itself() { throw std::exception(); }
// ET: {{^}}throws.cpp:[[@LINE-1]]:16: warning 1549: exception of type 'std::exception' thrown from function 'itself(void)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-2]]:16: note 3902: thrown object of type 'std::exception' is not a class derived from std::exception{{$}}
void nullMacro() { throw NULL; }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:25: warning 1419: throwing the NULL macro will invoke an implementation-defined handler; NULL may be defined as either an integer literal equal to zero or the keyword nullptr{{$}}
// ET: {{^}}throws.cpp:[[@LINE-2]]:19: warning 1549: exception of type 'int' thrown from function 'nullMacro(void)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-3]]:19: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}
void nullParens() { throw (NULL); }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:27: warning 1419: throwing the NULL macro will invoke an implementation-defined handler; NULL may be defined as either an integer literal equal to zero or the keyword nullptr{{$}}
// ET: {{^}}throws.cpp:[[@LINE-2]]:20: warning 1549: exception of type 'int' thrown from function 'nullParens(void)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-3]]:20: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}
void zero() { throw 0; }
// ET: {{^}}throws.cpp:[[@LINE-1]]:14: warning 1549: exception of type 'int' thrown from function 'zero(void)' is not in throw list{{$}}
// STD: {{^}}throws.cpp:[[@LINE-2]]:14: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}

void rethrowOutside() { throw; }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:24: note 9156: rethrow outside of catch block will call std::terminate if no exception is being handled{{$}}
void rethrowInHandler() { try {} catch (...) { throw; } }
void rethrowInLambda() { try {} catch (...) { auto f = [] { throw; }; f(); } }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:60: note 9156: rethrow outside of catch block will call std::terminate if no exception is being handled{{$}}

struct C {
  ~C() { try { throw 1; } catch (...) { throw; } }
// CHECK: {{^}}throws.cpp:[[@LINE-1]]:40: warning 1546: throw outside try in destructor body{{$}}
// CHECK: {{^}}throws.cpp:[[@LINE-2]]:2: supplemental 891: declared here{{$}}
// STD: {{^}}throws.cpp:[[@LINE-3]]:15: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}
};

template <class T> void dependent(T t) throw() { throw t; }
