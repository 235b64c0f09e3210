// Conversions to and from bool, and arrays of a derived class made pointers to the base
// class, in C++.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1547 +e1785 +e1786 +e732 implicit-conversion-kinds.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1547:' --implicit-check-not=' 1785:' --implicit-check-not=' 1786:' --implicit-check-not=' 732:' %s
struct Base { int b; };
struct Derived : Base { int d; };
struct Holder { Derived items[2]; };

void take_base(Base *);

void arrays(Holder &h)
{
    Derived many[4];
    Base *b1 = many;
// CHECK: {{^}}implicit-conversion-kinds.cpp:[[@LINE-1]]:10: warning 1547: assignment of array of derived class to pointer to base class (initialization){{$}}
    b1 = many;
// CHECK: {{^}}implicit-conversion-kinds.cpp:[[@LINE-1]]:7: warning 1547: assignment of array of derived class to pointer to base class (assignment){{$}}
    take_base(many);
// CHECK: {{^}}implicit-conversion-kinds.cpp:[[@LINE-1]]:14: warning 1547: assignment of array of derived class to pointer to base class (call){{$}}
    /* An element's address and a member array are not judged. */
    Base *b2 = &many[0];
    Base *b3 = h.items;
    (void)b2; (void)b3;
}

void booleans(int i, bool flag, double d)
{
    bool b1 = i;
// CHECK: {{^}}implicit-conversion-kinds.cpp:[[@LINE-1]]:14: info 1786: implicit conversion to Boolean (initialization) ('int' to 'bool'){{$}}
    int i1 = flag;
// CHECK: {{^}}implicit-conversion-kinds.cpp:[[@LINE-1]]:13: info 1785: implicit conversion from Boolean (initialization) ('bool' to 'int'){{$}}
    bool b2 = flag;           /* bool to bool, also through a reference */
    bool b3 = d;
// CHECK: {{^}}implicit-conversion-kinds.cpp:[[@LINE-1]]:14: info 1786: implicit conversion to Boolean (initialization) ('double' to 'bool'){{$}}
    const bool &ref = flag;
    (void)b1; (void)i1; (void)b2; (void)b3; (void)ref;
}
