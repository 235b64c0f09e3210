// C-style and functional casts, integer constants made bool and casts from a base class
// to a derived class, in C++.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1924 +e1954 +e1946 +e1939 +e1564 casts.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1924:' --implicit-check-not=' 1954:' --implicit-check-not=' 1946:' --implicit-check-not=' 1939:' --implicit-check-not=' 1564:' %s

struct Base { virtual ~Base(); };
struct Derived : Base {};
struct Wrapper { explicit Wrapper(int); };
struct Open { Open(int); };

int f();
void sink(...);

void casts(int x, Base *b, Base &r)
{
    (void)f();
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:4: note 1954: use of c-style cast to void ('int' to 'void'){{$}}
    int i = (int)x;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:12: note 1924: use of c-style cast ('int' to 'int'){{$}}
    long l = long(x);
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:13: note 1946: use of functional-style cast to convert from type 'int' to type 'long'{{$}}
    Wrapper w = Wrapper(1);       /* an explicit constructor is no functional cast to judge */
    Open o = Open(2);
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:13: note 1946: use of functional-style cast to convert from type 'int' to type 'Open'{{$}}
    Derived *d1 = static_cast<Derived *>(b);
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:18: note 1939: casting from base class 'Base' to derived class 'Derived'{{$}}
    Derived *d2 = dynamic_cast<Derived *>(b);
    Derived *d3 = (Derived *)b;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:18: note 1939: casting from base class 'Base' to derived class 'Derived'{{$}}
// CHECK: {{^}}casts.cpp:[[@LINE-2]]:18: note 1924: use of c-style cast ('Base *' to 'Derived *'){{$}}
    Derived &d4 = static_cast<Derived &>(r);
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:18: note 1939: casting from base class 'Base' to derived class 'Derived'{{$}}
    Base *up = static_cast<Base *>(d1);
    sink(i, l, &w, &o, d2, d3, &d4, up);
}

bool booleans(int x)
{
    bool b1 = 2;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:14: warning 1564: converting integer constant expression, which evaluates to 2 but is not an integer literal equal to zero or one, to bool{{$}}
    bool b2 = 1;
    bool b3 = (bool)0;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:14: note 1924: use of c-style cast ('int' to 'bool'){{$}}
    bool b4 = 1 + 0;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:14: warning 1564: converting integer constant expression, which evaluates to 1 but is not an integer literal equal to zero or one, to bool{{$}}
    bool b5 = !x;
    bool b6 = 0;
    bool b7 = -1;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:14: warning 1564: converting integer constant expression, which evaluates to -1 but is not an integer literal equal to zero or one, to bool{{$}}
    bool b8 = sizeof(int) == 4;   /* a comparison is already 0 or 1 */
    if (3) {}
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:8: warning 1564: converting integer constant expression, which evaluates to 3 but is not an integer literal equal to zero or one, to bool{{$}}
    while (1) { break; }
    return b1 && b2 && b3 && b4 && b5 && b6 && b7 && b8;
}

// Inside an instantiation a functional cast is the template's, not the writer's.
template <typename T> T convert(int v) { return T(v); }
int use() { return convert<int>(1); }

// The operand's type is the one the cast converts: a function named as an operand has
// decayed to its pointer.
long addresses()
{
    return (long)&use + (long)use;
// CHECK: {{^}}casts.cpp:[[@LINE-1]]:11: note 1924: use of c-style cast ('int (*)()' to 'long'){{$}}
// CHECK: {{^}}casts.cpp:[[@LINE-2]]:24: note 1924: use of c-style cast ('int (*)()' to 'long'){{$}}
}
