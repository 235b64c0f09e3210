// Class counts against lowered C++ limits (793): members declared in a class (those the
// front end declares implicitly do not count), friends, using-declarations, static members,
// bases, virtual and direct bases and data members over every inheritance path, final
// overriders, member initializers, scope qualifiers, template parameters, handlers and
// throw specifications.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 -std=c++14 +e793 '-lang_limit(C++, structure_members, 4)' '-lang_limit(C++, base_classes, 3)' '-lang_limit(C++, direct_base_classes, 1)' '-lang_limit(C++, class_members, 4)' '-lang_limit(C++, virtual_base_classes, 1)' '-lang_limit(C++, static_members, 1)' '-lang_limit(C++, friend_decls, 1)' '-lang_limit(C++, access_decls, 1)' '-lang_limit(C++, final_functions, 1)' '-lang_limit(C++, ctor_initializers, 2)' '-lang_limit(C++, scope_qualifiers, 2)' '-lang_limit(C++, template_arguments, 2)' '-lang_limit(C++, try_handlers, 2)' '-lang_limit(C++, throw_specs, 1)' translation-limits.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 793:' %s
struct A { int a; };
struct B1 : A { int b1; };
struct B2 : A { int b2; };
struct D : B1, B2 { int d; };
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:7: info 793: ANSI/ISO minimum translation limit of 3 'base classes' exceeded, processing is unaffected{{$}}
// CHECK: {{^}}translation-limits.cpp:[[@LINE-2]]:7: info 793: ANSI/ISO minimum translation limit of 1 'direct base classes' exceeded, processing is unaffected{{$}}
// CHECK: {{^}}translation-limits.cpp:[[@LINE-3]]:0: info 793: ANSI/ISO minimum translation limit of 4 'structure members' exceeded, processing is unaffected{{$}}
struct V : virtual A {};
struct W : virtual A {};
struct VW : V, W { static int s1; static void s2(); };
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:7: info 793: ANSI/ISO minimum translation limit of 1 'static members of a class' exceeded, processing is unaffected{{$}}
// CHECK: {{^}}translation-limits.cpp:[[@LINE-2]]:7: info 793: ANSI/ISO minimum translation limit of 3 'base classes' exceeded, processing is unaffected{{$}}
// CHECK: {{^}}translation-limits.cpp:[[@LINE-3]]:7: info 793: ANSI/ISO minimum translation limit of 1 'virtual base classes' exceeded, processing is unaffected{{$}}
// CHECK: {{^}}translation-limits.cpp:[[@LINE-4]]:7: info 793: ANSI/ISO minimum translation limit of 1 'direct base classes' exceeded, processing is unaffected{{$}}
struct Members {
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:7: info 793: ANSI/ISO minimum translation limit of 1 'friend declarations in a class' exceeded, processing is unaffected{{$}}
// CHECK: {{^}}translation-limits.cpp:[[@LINE-2]]:7: info 793: ANSI/ISO minimum translation limit of 4 'members in a class' exceeded, processing is unaffected{{$}}
  friend struct A;
  friend void helper();
  int m1;
  void m2();
  Members();
  ~Members();
  operator int();
};
struct Poly { virtual void f(); virtual void g(); };
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:7: info 793: ANSI/ISO minimum translation limit of 1 'final overriding virtual functions in a class' exceeded, processing is unaffected{{$}}
struct PolyD : Poly { void f() override; };
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:7: info 793: ANSI/ISO minimum translation limit of 1 'final overriding virtual functions in a class' exceeded, processing is unaffected{{$}}
struct Init : A { int i1, i2; Init() : A(), i1(0), i2(0) {} };
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:30: info 793: ANSI/ISO minimum translation limit of 2 'member initializers in a constructor' exceeded, processing is unaffected{{$}}
namespace outer { namespace inner { int deep; } }
int use() { return outer::inner::deep + ::outer::inner::deep; }
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:56: info 793: ANSI/ISO minimum translation limit of 2 'scope qualifiers in an identifier' exceeded, processing is unaffected{{$}}
template <typename T, typename U, int N> struct Three {};
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:48: info 793: ANSI/ISO minimum translation limit of 2 'template arguments in a template' exceeded, processing is unaffected{{$}}
void handlers() { try { } catch (int) { } catch (long) { } catch (...) { } }
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:18: info 793: ANSI/ISO minimum translation limit of 2 'handlers in a try block' exceeded, processing is unaffected{{$}}
void thrower() throw(int, long);
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:5: info 793: ANSI/ISO minimum translation limit of 1 'throw specifications in a function' exceeded, processing is unaffected{{$}}
struct Usings : B1 { using B1::b1; using A::a; };
// CHECK: {{^}}translation-limits.cpp:[[@LINE-1]]:7: info 793: ANSI/ISO minimum translation limit of 1 'access control declarations in a class' exceeded, processing is unaffected{{$}}
