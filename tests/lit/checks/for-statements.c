// The parts of for statements that do not fit together: a condition (440) or an
// initializer (443) without the variable the increment changes, a condition that bounds
// it on the side the increment moves it to (442), a pointer stepped while only tested for
// null (444), and nested for statements reusing a loop variable (445 with its note).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e440 +e442 +e443 +e444 +e445 +e891 -e850 -e530 for-statements.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 440:' --implicit-check-not=' 442:' --implicit-check-not=' 443:' --implicit-check-not=' 444:' --implicit-check-not=' 445:' --implicit-check-not=' 891:' %s

void use(int);

void directions(int n, int m)
{
    int i, j;
    for (i = 0; i < n; i--) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 442: for statement condition and increment directions are inconsistent for variable 'i'{{$}}
    for (i = n; i > 0; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 442: for statement condition and increment directions are inconsistent for variable 'i'{{$}}
    for (i = n; 0 < i; i += 2) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 442: for statement condition and increment directions are inconsistent for variable 'i'{{$}}
    for (i = n; -i < -m; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 442: for statement condition and increment directions are inconsistent for variable 'i'{{$}}
    for (i = 0; n - i > 0; i--) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 442: for statement condition and increment directions are inconsistent for variable 'i'{{$}}
    for (i = 0; i + 1 < n; i--) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 442: for statement condition and increment directions are inconsistent for variable 'i'{{$}}
    // Consistent directions, no direction (!=), and a variable bounded on both sides.
    for (i = 0; i < n; i++) { use(i); }
    for (i = 0; n > i; i++) { use(i); }
    for (i = 0; n - i > 0; i++) { use(i); }
    for (i = n; i - 1 >= m; i--) { use(i); }
    for (i = n; i >= 0; i--) { use(i); }
    for (i = n; i > 0; i -= 2) { use(i); }
    for (i = 0; i != n; i++) { use(i); }
    for (i = 0; i < n && i > m; i--) { use(i); }
    for (i = 0; i < n; i = i * 2 + 1) { use(i); }
    for (int k = 0; k < n; ++k) { use(k); }
    (void)j;
}

void mismatches(int n, int *a)
{
    int i, j;
    for (i = 0; j < n; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 440: for statement condition is inconsistent with modification variable 'i'{{$}}
    for (j = 0; i < n; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 443: for statement initializer is inconsistent with modification variable 'i'{{$}}
    for (j = 0; j < n; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 440: for statement condition is inconsistent with modification variable 'i'{{$}}
// CHECK: {{^}}for-statements.c:[[@LINE-2]]:4: warning 443: for statement initializer is inconsistent with modification variable 'i'{{$}}
    // The variable is referenced in the condition in some way, or there is no condition,
    // no initializer or no increment variable.
    for (i = 0; a[i] != 0; i++) { use(i); }
    for (i = 0; use(i), i < n; i++) { }
    for (i = 0;; i++) { if (i > n) break; }
    for (; i < n; i++) { use(i); }
    for (i = 0, j = 0; i < n; i++) { use(j); }
    for (i = 0; i < n;) { i++; }
    for (i = 0; j < n; i++, j++) { use(i); }
}

struct node { struct node *next; int value; };

int pointers(struct node *list, char *s, char *t)
{
    char *p;
    int total = 0;
    for (p = s; p; p++) { total += *p; }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 444: for statement condition tests incremented pointer 'p' for null{{$}}
    for (p = t; p != 0; --p) { total += *p; }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 444: for statement condition tests decremented pointer 'p' for null{{$}}
    for (p = t; !p; p++) { total += *p; }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:4: warning 444: for statement condition tests incremented pointer 'p' for null{{$}}
    // The pointed-to value is tested, the pointer is compared with another, or the
    // pointer follows a link.
    for (p = s; *p; p++) { total += *p; }
    for (p = s; p < t; p++) { total += *p; }
    for (struct node *q = list; q; q = q->next) { total += q->value; }
    return total;
}

void nesting(int n)
{
    int i, j;
    for (i = 0; i < n; i++) {
        for (i = 0; i < n; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:8: warning 445: reuse of for loop variable 'i'{{$}}
// CHECK: {{^}}for-statements.c:[[@LINE-3]]:4: supplemental 891: previous use is here{{$}}
        for (j = 0; j < n; j++) {
            for (; i < n; i++) { use(i); }
// CHECK: {{^}}for-statements.c:[[@LINE-1]]:12: warning 445: reuse of for loop variable 'i'{{$}}
// CHECK: {{^}}for-statements.c:[[@LINE-7]]:4: supplemental 891: previous use is here{{$}}
        }
    }
    // Sibling loops share nothing.
    for (i = 0; i < n; i++) { use(i); }
    for (i = 0; i < n; i++) { use(i); }
    for (j = 0; j < n; j++) {
        for (i = 0; i < n; i++) { use(i + j); }
    }
}
