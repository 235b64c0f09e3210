// Calls and temporaries: a Boolean argument for a parameter that is not Boolean (730), a
// call that may throw from a destructor outside a try block (1551), the creation of a
// temporary (1901).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e730 +e1551 +e1901 operators-and-calls.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 730:' --implicit-check-not=' 1551:' --implicit-check-not=' 1901:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1551 +fxt operators-and-calls.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=XT --implicit-check-not=' 1551:' %s

void takes_int(int);
void takes_two(int, bool);
void takes_three(int, int, int);
void takes_rest(const char *, ...);

void booleans(bool b, int x)
{
    takes_int(true);
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: info 730: boolean used as argument 1 to function 'takes_int'{{$}}
    takes_int(x > 0);
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: info 730: boolean used as argument 1 to function 'takes_int'{{$}}
    // The parameter is Boolean: nothing.
    takes_two(1, true);
    // Only the first offending argument of a call.
    takes_three(x, b, b);
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: info 730: boolean used as argument 2 to function 'takes_three'{{$}}
    // Arguments matched to the ellipsis are not looked at.
    takes_rest("%d", b);
    takes_int(x);
}

struct Flag {
    Flag(int level);
    Flag(bool on, int level);
    int operator()(int n) const;
    Flag &operator+=(int n);
};

void constructions(bool b)
{
    Flag f(b);
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:9: info 730: boolean used as argument 1 to function 'Flag::Flag'{{$}}
    Flag g(b, 3);
    // A member operator: its object is no argument of a parameter.
    f(b);
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: info 730: boolean used as argument 1 to function 'Flag::operator()'{{$}}
    f += 2;
    g(3);
}

void may_throw();
void never_throws() noexcept;
void empty_throws() throw();
extern "C" void c_function();
extern "C" void c_nothrow() __attribute__((nothrow));

struct Guard {
    ~Guard();
    void release();
};

Guard::~Guard()
{
    may_throw();
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: warning 1551: function 'may_throw' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
// XT: {{^}}operators-and-calls.cpp:[[@LINE-2]]:4: warning 1551: function 'may_throw' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
    release();
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: warning 1551: function 'Guard::release' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
// XT: {{^}}operators-and-calls.cpp:[[@LINE-2]]:4: warning 1551: function 'Guard::release' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
    int kept = (may_throw(), 1);
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:16: warning 1551: function 'may_throw' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
// XT: {{^}}operators-and-calls.cpp:[[@LINE-2]]:16: warning 1551: function 'may_throw' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
    (void)kept;
    try {
        may_throw();
    } catch (...) {
        may_throw();
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:8: warning 1551: function 'may_throw' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
// XT: {{^}}operators-and-calls.cpp:[[@LINE-2]]:8: warning 1551: function 'may_throw' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
    }
    // Callees that cannot throw.
    never_throws();
    empty_throws();
    // C functions throw only under +fxt, and not when marked nothrow.
    c_function();
// XT: {{^}}operators-and-calls.cpp:[[@LINE-1]]:4: warning 1551: function 'c_function' called outside of a try block in destructor 'Guard::~Guard' is not declared as never throwing{{$}}
    c_nothrow();
    // A lambda's body is not the destructor's.
    auto later = [] { may_throw(); };
    (void)later;
}

// Outside a destructor: nothing.
void ordinary() { may_throw(); }

struct Text {
    Text(const char *);
    ~Text();
};
int length(const Text &t);

int temporaries()
{
    const int &bound = 3;
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:23: note 1901: creating a temporary of type 'const int'{{$}}
    int n = length(Text("abc"));
// CHECK: {{^}}operators-and-calls.cpp:[[@LINE-1]]:19: note 1901: creating a temporary of type 'const Text'{{$}}
    int plain = 4;
    return bound + n + plain;
}
