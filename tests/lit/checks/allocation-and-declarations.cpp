// Allocation (1556, 9173, 1726, 1973), declarations (971, 955, 9215, 9135, 1934, 1751,
// 450, 9144) and initializers (708, 901, 1937).
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1556 +e9173 +e1726 +e1973 allocation-and-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1556:' --implicit-check-not=' 9173:' --implicit-check-not=' 1726:' --implicit-check-not=' 1973:' --check-prefix=ALLOC %s
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e971 +e955 +e9215 +e9135 +e1934 +e1751 +e450 +e9144 allocation-and-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 971:' --implicit-check-not=' 955:' --implicit-check-not=' 9215:' --implicit-check-not=' 9135:' --implicit-check-not=' 1934:' --implicit-check-not=' 1751:' --implicit-check-not=' 450:' --implicit-check-not=' 9144:' --check-prefix=DECL %s
// RUN: cd %S && not %tarvex -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e708 +e901 +e1937 allocation-and-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 708:' --implicit-check-not=' 901:' --implicit-check-not=' 1937:' --check-prefix=INIT %s

typedef decltype(sizeof 0) size_t;
void *operator new(size_t, void *) noexcept;
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:19: note 955: parameter 1 ('size_t' (aka 'unsigned int')) of forward declaration of 'operator new' lacks a name{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:27: note 955: parameter 2 ('void *') of forward declaration of 'operator new' lacks a name{{$}}
namespace std { struct string { string(); ~string(); }; }
char buf[16];
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:0: note 971: use of plain char{{$}}
void allocate(const int *p, int *q) {
  int *a = new int(10);
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:11: warning 1556: initialization could be confused with array allocation{{$}}
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:11: note 9173: use of non-placement allocation function 'operator new(unsigned int)'{{$}}
  int *b = new int[10];
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:11: note 9173: use of non-placement allocation function 'operator new[](unsigned int)'{{$}}
  int *c = new int{10};
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:11: note 9173: use of non-placement allocation function 'operator new(unsigned int)'{{$}}
  int *d = new (buf) int(10);
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:11: warning 1556: initialization could be confused with array allocation{{$}}
  const int *e = new int(1);
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:17: warning 1556: initialization could be confused with array allocation{{$}}
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:17: note 9173: use of non-placement allocation function 'operator new(unsigned int)'{{$}}
  delete p;
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:9: info 1726: deletion of pointer to const function parameter 'p'{{$}}
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:2: note 9173: use of non-placement allocation function 'operator delete(void *, unsigned int)'{{$}}
  delete e;
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:9: note 1973: deletion of non-parameter pointer to const{{$}}
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:2: note 9173: use of non-placement allocation function 'operator delete(void *, unsigned int)'{{$}}
  delete q;
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:2: note 9173: use of non-placement allocation function 'operator delete(void *, unsigned int)'{{$}}
  void *raw = operator new(16);
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:14: note 9173: use of non-placement allocation function 'operator new(unsigned int)'{{$}}
  operator delete(raw);
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:2: note 9173: use of non-placement allocation function 'operator delete(void *)'{{$}}
  delete a; delete[] b; delete c; (void)d;
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:2: note 9173: use of non-placement allocation function 'operator delete(void *, unsigned int)'{{$}}
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:12: note 9173: use of non-placement allocation function 'operator delete[](void *)'{{$}}
// ALLOC: {{^}}allocation-and-declarations.cpp:[[@LINE-3]]:24: note 9173: use of non-placement allocation function 'operator delete(void *, unsigned int)'{{$}}
}
char plain;
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:0: note 971: use of plain char{{$}}
signed char sc;
unsigned char uc;
typedef char C;
C typed;
void declared(int, char *p);
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:14: note 955: parameter 1 ('int') of forward declaration of 'declared' lacks a name{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:19: note 971: use of plain char{{$}}
void defined(int, char *p) { (void)p; }
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:16: note 9215: unnamed parameter for 'non-virtual' function 'defined'{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:18: note 971: use of plain char{{$}}
struct S { S *operator&(); S &operator<<(int); S &operator<<=(int); };
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:14: note 9135: unary operator & overloaded{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:41: note 955: parameter 1 ('int') of forward declaration of 'S::operator<<' lacks a name{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-3]]:30: note 1934: shift operator 'S::operator<<(int)' should be a non-member function{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-4]]:62: note 955: parameter 1 ('int') of forward declaration of 'S::operator<<=' lacks a name{{$}}
S *operator&(S &);
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:13: note 955: parameter 1 ('S &') of forward declaration of 'operator&' lacks a name{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:3: note 9135: unary operator & overloaded{{$}}
S operator&(S, S);
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:12: note 955: parameter 1 ('S') of forward declaration of 'operator&' lacks a name{{$}}
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-2]]:15: note 955: parameter 2 ('S') of forward declaration of 'operator&' lacks a name{{$}}
namespace N { }
namespace { int hidden; }
extern "C" { namespace InC { } }
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:13: warning 450: namespace 'InC' declared within an extern "C" region{{$}}
using namespace N;
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:0: note 9144: using directive used: 'N'{{$}}
struct B { virtual void v(int); };
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:26: note 955: parameter 1 ('int') of forward declaration of 'B::v' lacks a name{{$}}
struct D : B { void v(int) override { } };
// DECL: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:25: note 9215: unnamed parameter for 'virtual' function 'D::v'{{$}}
union U { int a; float b; };
union One { int a; };
void inits() {
  union U u = { 1 };
// INIT: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:14: info 708: union initialization{{$}}
  union U w = { .b = 1.0f };
  union One o = { 1 };
  int x;
// INIT: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:6: note 901: variable 'x' of type 'int' not initialized by definition{{$}}
  static int y;
  static std::string s;
// INIT: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:21: note 1937: static variable 's' of type 'std::string' has a non-trivial destructor{{$}}
  static std::string arr[2];
  (void)u; (void)w; (void)o; (void)x; (void)y; (void)s; (void)arr;
}
std::string global;
// INIT: {{^}}allocation-and-declarations.cpp:[[@LINE-1]]:12: note 1937: static variable 'global' of type 'std::string' has a non-trivial destructor{{$}}
int n;
