// The purity of C++ functions: trivial special members are pure, constructors and
// destructors of their own, virtual and non-const member calls, new and delete, lambdas,
// and throw under the flag it.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e979 '-sem(designatedA, pure)' +fit purity.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 979:' --implicit-check-not=' 453:' %s

struct Plain { int a; };
struct Owner { Owner(); ~Owner(); int a; };
struct Base { virtual int get() const; int count(); int peek() const; };
Base shared;
void consume(int *);

static int plainObject() { Plain p{}; Plain q; q.a = 1; return p.a + q.a; }
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:11: note 979: function 'plainObject' could be marked with a 'pure' semantic{{$}}
static int lambdaCall() { auto add = [](int a) { return a + 1; }; return add(1); }
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:11: note 979: function 'lambdaCall' could be marked with a 'pure' semantic{{$}}
static int designatedA(Base &b, int *where)
{
    Owner o;
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:10: warning 453: function 'designatedA(Base &, int *)', previously designated pure, calls impure constructor for type 'Owner::Owner'{{$}}
// CHECK: {{^}}purity.cpp:[[@LINE-2]]:10: warning 453: function 'designatedA(Base &, int *)', previously designated pure, will require call to impure destructor 'Owner::~Owner'{{$}}
    int got = b.get();
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:14: warning 453: function 'designatedA(Base &, int *)', previously designated pure, calls virtual function 'Base::get'{{$}}
    int *n = new int(b.get());
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:13: warning 453: function 'designatedA(Base &, int *)', previously designated pure, assigns to pointer-to-non-const the address of possibly non-local memory{{$}}
// CHECK: {{^}}purity.cpp:[[@LINE-2]]:13: warning 453: function 'designatedA(Base &, int *)', previously designated pure, calls operator new{{$}}
    delete n;
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:4: warning 453: function 'designatedA(Base &, int *)', previously designated pure, calls operator delete{{$}}
    return got + shared.count() + shared.peek();
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:17: warning 453: function 'designatedA(Base &, int *)', previously designated pure, calls non-const member function of static data 'Base::count'{{$}}
// CHECK: {{^}}purity.cpp:[[@LINE-2]]:34: warning 453: function 'designatedA(Base &, int *)', previously designated pure, calls impure member function 'Base::peek'{{$}}
}
static int throwsPlain(int x) { if (x) throw x; return x; }
static int throwsNoexcept(int x) noexcept { if (x) throw x; return x; }
// CHECK: {{^}}purity.cpp:[[@LINE-1]]:11: note 979: function 'throwsNoexcept' could be marked with a 'pure' semantic{{$}}

int main()
{
    return plainObject() + lambdaCall() + designatedA(shared, nullptr) + throwsPlain(0) + throwsNoexcept(0);
}
