// Returned addresses of reference parameters (1780, 1940), copy assignment operators that
// do not return *this (1772), constructor and assignment templates that cannot be copy
// operations (1789, 1797), overloaded &&, || and comma (1753), repeated pure declarations
// (9004) and look-alike names, which C++ modules never check (9046).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1780 +e1940 +e1772 +e1789 +e1797 +e1753 +e9004 +e9046 +fta declarations-returns.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1780:' --implicit-check-not=' 1940:' --implicit-check-not=' 1772:' --implicit-check-not=' 1789:' --implicit-check-not=' 1797:' --implicit-check-not=' 1753:' --implicit-check-not=' 9004:' --implicit-check-not=' 9046:' %s

const int *constAddress(const int &r) { return &r; }
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:40: info 1780: returning address of reference to a const parameter 'r'{{$}}
int *address(int &r) { return &r; }
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:23: note 1940: address of non-const reference parameter 'r' transferred outside of function{{$}}
int *parenthesized(int &r) { return (&r); }
int *pointer(int *p) { return &*p; }

struct Good {
    int x;
    Good &operator=(const Good &o) { x = o.x; return *this; }
};
struct Bad {
    int x;
    Bad &operator=(const Bad &o);
    Bad &operator=(Bad &&o) { static Bad other; return other; }
};
Bad &Bad::operator=(const Bad &o)
{
    static Bad other;
    x = o.x;
    return other;
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:4: info 1772: assignment operator 'Bad::operator=' should return *this{{$}}
}
template <class T> struct Holder {
    T v;
    Holder &operator=(const Holder &o) { v = o.v; return *this; }
};
Holder<int> holder;

struct Converting {
    template <class T> Converting(const T &);
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:23: info 1789: constructor template 'Converting::Converting' cannot be a copy constructor{{$}}
    template <class T> Converting &operator=(T);
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:35: info 1797: assignment operator template 'Converting::operator=(T)' declared in class 'Converting' with no user-declared copy assignment operator{{$}}
};
// A partial specialization and its constructor template are named by its arguments as written.
template <class F> struct Callable;
template <class R, class... A> struct Callable<R(A...)> {
    template <class G> Callable(const G &);
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:23: info 1789: constructor template 'Callable<R (A...)>::Callable<R (A...)>' cannot be a copy constructor{{$}}
};
struct Copyable {
    Copyable(const Copyable &);
    Copyable &operator=(const Copyable &);
    template <class T> Copyable(const T &);
    template <class T> Copyable &operator=(T);
    template <class T, class U> Copyable(T, U);
};

struct Flag {
    bool operator&&(const Flag &) const;
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:4: info 1753: overloading operator 'Flag::operator&&' precludes short-circuit evaluation{{$}}
};
bool operator||(const Flag &, const Flag &);
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:0: info 1753: overloading operator 'operator||' precludes short-circuit evaluation{{$}}
bool operator||(const Flag &, const Flag &);
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:5: note 9004: object/function 'operator||(const Flag &, const Flag &)' previously declared{{$}}
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-2]]:0: info 1753: overloading operator 'operator||' precludes short-circuit evaluation{{$}}
Flag operator,(Flag, Flag);
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:0: info 1753: overloading operator 'operator,' precludes short-circuit evaluation{{$}}

struct Friendly {
    friend void befriended();
};
void befriended();
void befriended();        /* the friend before the first is not one of the declarations counted */
// CHECK: {{^}}declarations-returns.cpp:[[@LINE-1]]:5: note 9004: object/function 'befriended(void)' previously declared{{$}}
template <class T> void generic(T);
template <class T> void generic(T);
int Il;
int I1;
