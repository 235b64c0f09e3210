// Casts involving pointers in C: incomplete pointee types (9076), integer arithmetic
// widened after it was computed (679), redundant casts (981); qualifiers dropped by a cast
// (1773) and casts tested against null (1774) are judged in C++ only.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9076 +e679 +e981 +e1773 +e1774 -sp8 pointer-casts.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9076:' --implicit-check-not=' 679:' --implicit-check-not=' 981:' --implicit-check-not=' 1773:' --implicit-check-not=' 1774:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check +e9076 +e981 pointer-casts.c 2>&1 | FileCheck --check-prefix=PLAIN %s

struct S;
struct Known { int k; };
enum E { A, B };

void use(void *);

void casts(char *cp, struct S *ps, const char *ccp, int i, int j, _Bool flag, enum E e, long long l) {
    use((struct S *) cp);
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:8: note 9076: cast from 'char *' to 'struct S *' involves a pointer to an incomplete type other than void{{$}}
// PLAIN: pointer-casts.c  [[@LINE-2]]  note 9076: cast from 'char *' to 'struct S *' involves a pointer to an incomplete type other than void
    use((char *) ps);
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:8: note 9076: cast from 'struct S *' to 'char *' involves a pointer to an incomplete type other than void{{$}}
    // A void pointer on either side, or only qualifiers added to the same pointee: nothing.
    use((void *) ps);
    use((const struct S *) ps);
    use((struct Known *) cp);
    use((char *) ccp);
    i = (int) i;
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:8: note 981: cast of expression of type 'int' to same type is redundant{{$}}
// PLAIN: pointer-casts.c  [[@LINE-2]]  note 981: cast of expression of type 'int' to same type is redundant
    flag = (_Bool) flag;
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:11: note 981: cast of expression of type '_Bool' to same type is redundant{{$}}
    // Another type, an enumeration, a conversion that is not a no-op: nothing.
    e = (enum E) e;
    l = (long long) i;
    i = (int) A;
    cp = cp + (i * j);
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:12: warning 679: integer operation may be truncated before being combined with a larger pointer type{{$}}
    cp += i * j;
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:7: warning 679: integer operation may be truncated before being combined with a larger pointer type{{$}}
    cp = (i - j) + cp;
// CHECK: {{^}}pointer-casts.c:[[@LINE-1]]:17: warning 679: integer operation may be truncated before being combined with a larger pointer type{{$}}
    // No operation, an assignment, a constant, a wide operand: nothing.
    cp = cp + i;
    cp = cp + (i = j);
    cp = cp + 4 * 2;
    cp = cp + (l * j);
}
