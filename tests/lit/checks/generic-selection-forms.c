// Generic selections: the default association in the middle (9210), selections not
// produced by a function-like macro from its argument (9211), effects (2419) and calls
// (9213) in the unevaluated controlling expression.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e9210 +e9211 +e2419 +e9213 +e893 generic-selection-forms.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9210:' --implicit-check-not=' 9211:' --implicit-check-not=' 2419:' --implicit-check-not=' 9213:' --implicit-check-not=' 893:' %s

// A function-like macro whose argument reaches the controlling expression; an
// object-like macro; a function-like macro that does not use its parameter there.
#define TYPE_NAME(x) _Generic((x), int: "int", default: "other", double: "double")
#define OBJECT_LIKE _Generic(1, int: 1, default: 0)
#define NO_PARAM(x) _Generic(0, int: 1, default: 0)
int counter;
int next(void);
int other(void);
void generic(int i) {
  // The default in the middle of three associations; at the start of two.
  const char *a = _Generic(i, int: "int", default: "other", double: "double");
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:42: note 9210: default association does not appear as either the first or the last association of generic selection{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-2]]:18: note 9211: generic selection is not expanded from a function-like macro{{$}}
  const char *b = _Generic(i, default: "other", int: "int");
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:18: note 9211: generic selection is not expanded from a function-like macro{{$}}
  const char *c = TYPE_NAME(i);
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:18: note 9210: default association does not appear as either the first or the last association of generic selection{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-15]]:47: supplemental 893: expanded from macro 'TYPE_NAME'{{$}}
  int d = OBJECT_LIKE;
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:10: note 9211: generic selection is not expanded from a function-like macro{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-17]]:20: supplemental 893: expanded from macro 'OBJECT_LIKE'{{$}}
  int e = NO_PARAM(i);
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:10: note 9211: generic selection is not expanded from a function-like macro{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-19]]:20: supplemental 893: expanded from macro 'NO_PARAM'{{$}}
  // Effects and calls in the controlling expression, which is never evaluated.
  int f = _Generic(counter++, int: 1, default: 0);
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:10: note 9211: generic selection is not expanded from a function-like macro{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-2]]:19: warning 2419: controlling expression contains a side effect which will not be evaluated{{$}}
  int g = _Generic(next() + other(), int: 1, default: 0);
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-1]]:10: note 9211: generic selection is not expanded from a function-like macro{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-2]]:19: warning 2419: controlling expression contains a side effect which will not be evaluated{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-3]]:19: note 9213: controlling expression contains a call to function 'next' which will not be called{{$}}
// CHECK: {{^}}generic-selection-forms.c:[[@LINE-4]]:19: note 9213: controlling expression contains a call to function 'other' which will not be called{{$}}
  (void)a; (void)b; (void)c; (void)d; (void)e; (void)f; (void)g;
}
