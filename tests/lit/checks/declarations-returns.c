// Repeated pure declarations (9004), goto (801), a returned expression that begins on the
// line after `return` (1791), look-alike names under +fta (9046 with its note), in C.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9004 +e801 +e1791 +e9046 +fta declarations-returns.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9004:' --implicit-check-not=' 801:' --implicit-check-not=' 1791:' --implicit-check-not=' 9046:' --implicit-check-not=' 891:' %s
// Without +fta there is no look-alike check.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9046 declarations-returns.c 2>&1 | FileCheck --allow-empty --check-prefix=NOTA %s
// NOTA-NOT: 9046

extern int twice;
extern int twice;
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:11: note 9004: object/function 'twice' previously declared{{$}}
extern int twice;
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:11: note 9004: object/function 'twice' previously declared{{$}}
extern int defined;
int defined = 1;
int tentative;
int tentative;
void proto(void);
void proto(void);
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:5: note 9004: object/function 'proto(void)' previously declared{{$}}
void body(void);
void body(void) {}
/* A library function the front end knows declares nothing the user wrote. */
char *strcpy(char *, const char *);

int Il;
int I1;
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:4: note 9046: 'I1' is typographically ambiguous with respect to 'Il' when treating '1' as 'I' and treating 'l' as 'I'{{$}}
// CHECK: {{^}}declarations-returns.c:[[@LINE-3]]:4: supplemental 891: previous declaration is here{{$}}
struct Ol { int a; };
union O1 { int a; };
struct Ol *tagged;
union O1 *other_tag;
int lookAlike(int corn)
{
    int com = corn;
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:8: note 9046: 'com' is typographically ambiguous with respect to 'corn' when treating 'rn' as 'm'{{$}}
// CHECK: {{^}}declarations-returns.c:[[@LINE-4]]:18: supplemental 891: previous declaration is here{{$}}
    return com;
}
int other(int m) { return m; }

int jump(int a)
{
    if (a)
        goto out;
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:8: info 801: goto statement used{{$}}
    return
// CHECK: {{^}}declarations-returns.c:[[@LINE-1]]:4: info 1791: returned expression begins on the next line{{$}}
        a + 1;
out:
    return (a
            - 1);
}
