// Parameters of a macro that produces a generic selection: a parameter that the controlling
// expression uses must be evaluated exactly once, outside the selection or in every result.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9219 generic-selection-macros.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9219:' %s

int fi(int v); int fl(long v); int fd(double v);
int n; long l;

// Constant results only: the parameter merely selects among them.
#define KIND(x) _Generic((x), int: 1, long: 2, default: 0)
// The same with string results, which are not integer constant expressions.
#define NAME(x) _Generic((x), int: "int", long: "long", default: "other")
// CHECK: {{^}}generic-selection-macros.c:[[@LINE-1]]:8: note 9219: parameter 1 of generic selection macro 'NAME' is not evaluated exactly once{{$}}
// Dispatch: passed once to a function in each of the three associations.
#define CALL(x) _Generic((x), int: fi(x), long: fl(x), default: fd(x))
// Passed twice in one association, or left out of one.
#define TWICE(x) _Generic((x), int: fi(x) + fi(x), long: fl(x), default: fd(x))
// CHECK: {{^}}generic-selection-macros.c:[[@LINE-1]]:8: note 9219: parameter 1 of generic selection macro 'TWICE' is not evaluated exactly once{{$}}
#define MISSING(x) _Generic((x), int: fi(x), long: fl(0), default: fd(x))
// CHECK: {{^}}generic-selection-macros.c:[[@LINE-1]]:8: note 9219: parameter 1 of generic selection macro 'MISSING' is not evaluated exactly once{{$}}
// Evaluated once before the selection and only selecting within it; then also in each result.
#define ONCE(x) ((void)(x), _Generic((x), int: 1, default: 2.0))
#define BOTH(x) ((void)(x), _Generic((x), int: fi(x), long: fl(x), default: fd(x)))
// CHECK: {{^}}generic-selection-macros.c:[[@LINE-1]]:8: note 9219: parameter 1 of generic selection macro 'BOTH' is not evaluated exactly once{{$}}
// The whole controlling expression is the bare parameter: it is spelled at the invocation.
#define BARE(x) _Generic(x, int: "int", default: "other")
// Only the second parameter selects; each is numbered from 1.
#define PAIR(a, b) _Generic((b), int: "i", default: "o")
// CHECK: {{^}}generic-selection-macros.c:[[@LINE-1]]:8: note 9219: parameter 2 of generic selection macro 'PAIR' is not evaluated exactly once{{$}}
// Undefined before the end of the unit: never judged.
#define GONE(x) _Generic((x), int: "int", default: "other")

void uses(void)
{
    (void)KIND(n); (void)NAME(n); (void)NAME(l);
    (void)CALL(n); (void)TWICE(n); (void)MISSING(n);
    (void)ONCE(n); (void)BOTH(n); (void)BARE(n); (void)PAIR(n, l);
    (void)GONE(n);
    // Written directly in the source, not from a macro.
    (void)_Generic((n), int: "int", default: "other");
}
#undef GONE
