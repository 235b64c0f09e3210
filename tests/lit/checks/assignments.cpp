// Assignments whose value is used: an unparenthesized conditional or logical right-hand
// side (821), the result inside a larger expression or an initializer (9084), and string
// literals assigned to pointers to non-const characters (1778).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e821 +e9084 +e1778 assignments.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 821:' --implicit-check-not=' 9084:' --implicit-check-not=' 1778:' %s

struct Box { int v; Box &operator=(int); void take(int) const; };
void use(int);
struct Named { char *name; };
int pick(int a, int b, bool c);

void rhs(int a, int b, bool c, Box box)
{
    int x;
    use(x = c ? a : b);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:10: note 9084: result of assignment operator used in argument{{$}}
// CHECK: {{^}}assignments.cpp:[[@LINE-2]]:12: info 821: right hand side of assignment not parenthesized{{$}}
    use(x = (c ? a : b));
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:10: note 9084: result of assignment operator used in argument{{$}}
    use(x = a && b);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:10: note 9084: result of assignment operator used in argument{{$}}
// CHECK: {{^}}assignments.cpp:[[@LINE-2]]:12: info 821: right hand side of assignment not parenthesized{{$}}
    use(x = a + b);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:10: note 9084: result of assignment operator used in argument{{$}}
    x = c ? a : b;
    int y = (x = a || b);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:15: note 9084: result of assignment operator used in initializer{{$}}
// CHECK: {{^}}assignments.cpp:[[@LINE-2]]:17: info 821: right hand side of assignment not parenthesized{{$}}
    box.take(x = c ? a : b);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:15: note 9084: result of assignment operator used in argument{{$}}
// CHECK: {{^}}assignments.cpp:[[@LINE-2]]:17: info 821: right hand side of assignment not parenthesized{{$}}
    box = c ? a : b;
    use(y);
}

void results(int a, int b, int *p)
{
    int x = 0;
    int y = x = a;
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:14: note 9084: result of assignment operator used in initializer{{$}}
    int z(x = b);
    use(x = a);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:10: note 9084: result of assignment operator used in argument{{$}}
    p[x = 1] = 0;
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:8: note 9084: result of assignment operator used in array index{{$}}
    x = (b = a);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:11: note 9084: result of assignment operator used in right operand to '=' operator{{$}}
    if ((x = a)) use(x);
    use(-(x += 1));
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:12: note 9084: result of assignment operator used in operand to '-' operator{{$}}
    use(y + z);
}

void literals(char *p, const char *q, wchar_t *w)
{
    Named s;
    p = "text";
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:4: info 1778: assignment of string literal to variable 'p' is not const safe{{$}}
    q = "text";
    s.name = "name";
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:4: info 1778: assignment of string literal to variable 'Named::name' is not const safe{{$}}
    w = L"wide";
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:4: info 1778: assignment of string literal to variable 'w' is not const safe{{$}}
    use(*p + *q + *s.name + *w);
}

// Returned values and the initializers of references and constructor arguments.
struct Holder { Holder(const int &); };
int &bound(int &x, int a, int b, bool c)
{
    int &r = x = c ? a : b;
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:15: note 9084: result of assignment operator used in initializer{{$}}
// CHECK: {{^}}assignments.cpp:[[@LINE-2]]:17: info 821: right hand side of assignment not parenthesized{{$}}
    Holder h(x = a && b);
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:17: info 821: right hand side of assignment not parenthesized{{$}}
    Holder k(x = (a && b));
    use(r);
    return x = a || b;
// CHECK: {{^}}assignments.cpp:[[@LINE-1]]:15: info 821: right hand side of assignment not parenthesized{{$}}
}
