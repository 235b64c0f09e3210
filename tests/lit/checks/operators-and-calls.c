// Operators and calls: effects on both sides of an operator (931) and on the right of a
// logical operator (9007), the comma operator (9008) and a comma whose left operand does
// nothing (505), signed operands of unsigned divisions (573), the signed operand of a
// relational comparison with an unsigned one (574), in-place realloc (698).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e931 +e9007 +e9008 +e505 +e573 +e574 +e698 -e522 operators-and-calls.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 931:' --implicit-check-not=' 9007:' --implicit-check-not=' 9008:' --implicit-check-not=' 505:' --implicit-check-not=' 573:' --implicit-check-not=' 574:' --implicit-check-not=' 698:' %s

void *realloc(void *block, unsigned long size);
void free(void *block);

int f(void);
int g(void);
int pure_value(int x) { return x + 1; }

void effects(int x, int y, int *p)
{
    int r = f() + g();
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:16: note 931: both sides have side effects{{$}}
    r = x + y;
    r = f() + x;
    // An assignment counts when its target has an effect of its own.
    p[x++] = f();
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:11: note 931: both sides have side effects{{$}}
    x = f();
    x = y;
    // A comma is not judged here.
    r = (f(), g());
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:12: note 9008: comma operator used{{$}}
    (void)r;
}

void logical(int x, int y)
{
    if (x && (y = 1)) { }
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:10: note 9007: side effects on right hand of logical operator, '&&'{{$}}
    if (x || f()) { }
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:10: note 9007: side effects on right hand of logical operator, '||'{{$}}
    if (f() && g()) { }
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:12: note 931: both sides have side effects{{$}}
// CHECK: {{^}}operators-and-calls.c:[[@LINE-2]]:12: note 9007: side effects on right hand of logical operator, '&&'{{$}}
    // No effect on the right: nothing.
    if (f() && y) { }
    if (x && y == 2) { }
}

int commas(int n)
{
    int i, j, s = 0;
    for (i = 0, j = 0; i < n; i++)
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:14: note 9008: comma operator used{{$}}
        s += j;
    s = ((void)0, n);
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:16: note 9008: comma operator used{{$}}
// CHECK: {{^}}operators-and-calls.c:[[@LINE-2]]:16: warning 505: redundant left argument to comma{{$}}
    s = (n, s);
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:10: note 9008: comma operator used{{$}}
// CHECK: {{^}}operators-and-calls.c:[[@LINE-2]]:10: warning 505: redundant left argument to comma{{$}}
    return s;
}

unsigned divisions(unsigned u, int i, unsigned char c, unsigned long ul)
{
    unsigned r = u / i;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:19: warning 573: signed-unsigned mix with divide{{$}}
    r += i / u;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:11: warning 573: signed-unsigned mix with divide{{$}}
    r += u % i;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:11: warning 573: signed-unsigned mix with divide{{$}}
    r += u / -4;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:11: warning 573: signed-unsigned mix with divide{{$}}
    // A non-negative constant, two unsigned operands, two signed ones: nothing.
    r += u / 4;
    r += u / 4u;
    r += (unsigned)(i / 3);
    r += u % ul;
    // A narrow unsigned operand promoted to int divides as a signed value.
    r += (unsigned)(c / i);
    return r;
}

int relations(unsigned u, int i, long l, unsigned char c)
{
    int r = u < i;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:16: warning 574: signed-unsigned mix with relational{{$}}
    r += i >= u;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:9: warning 574: signed-unsigned mix with relational{{$}}
    // A constant that is not negative, and operands that cannot be: nothing.
    r += u < 5;
    r += u < (i & 7);
    r += c < i;
    // Under the default sizes a long cannot hold every unsigned value.
    r += u < l;
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:13: warning 574: signed-unsigned mix with relational{{$}}
    return r;
}

void reallocation(char *p, char *q, unsigned n)
{
    p = realloc(p, n);
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:16: warning 698: in-place realloc of 'p' could cause a memory leak{{$}}
    p = (char *)realloc(p, n);
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:24: warning 698: in-place realloc of 'p' could cause a memory leak{{$}}
    q = realloc(p, n);
    free(q);
}

//lint -function(realloc, grow)
void *grow(void *block, unsigned n);

void user_realloc(int *v)
{
    v = grow(v, 8);
// CHECK: {{^}}operators-and-calls.c:[[@LINE-1]]:13: warning 698: in-place realloc of 'v' could cause a memory leak{{$}}
    free(v);
}
