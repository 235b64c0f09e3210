// Generic selections: no typed association, types never selected, defaults chosen because a
// pointer is not converted, and controlling expressions whose essential type differs.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9208 +e2416 +e9214 +e9216 generic-selections.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9208:' --implicit-check-not=' 2416:' --implicit-check-not=' 9214:' --implicit-check-not=' 9216:' %s

struct S { int m; };
char *pc; void *pv; int n;
unsigned char u1, u2;
enum E { E1 } ev;
void selections(void)
{
    n = _Generic(n, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9208: generic selection does not contain any non-default associations{{$}}
    n = _Generic(n, int: 1, default: 0);
    n = _Generic(n, const int: 1, int[4]: 2, _Atomic(int): 3, struct { int k; }: 4, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:26: warning 2416: generic selection association type 'const int' will never be eligible for selection{{$}}
// CHECK: {{^}}generic-selections.c:[[@LINE-2]]:34: warning 2416: generic selection association type 'int[4]' will never be eligible for selection{{$}}
// CHECK: {{^}}generic-selections.c:[[@LINE-3]]:53: warning 2416: generic selection association type '_Atomic(int)' will never be eligible for selection{{$}}
// CHECK: {{^}}generic-selections.c:[[@LINE-4]]:62: warning 2416: generic selection association type 'struct (unnamed struct at generic-selections.c:14:63)' will never be eligible for selection{{$}}
    n = _Generic(n, struct S: 1, default: 0);
    n = _Generic(pc, const char *: 1, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9214: default association will be selected because 'char *' is not implicitly converted to 'const char *'{{$}}
    n = _Generic(pc, void *: 1, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9214: default association will be selected because 'char *' is not implicitly converted to 'void *'{{$}}
    n = _Generic((char *)pc, void *: 1, default: 0);
    n = _Generic(pv, int *: 1, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9214: default association will be selected because 'void *' is not implicitly converted to 'int *'{{$}}
    n = _Generic(0, int *: 1, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9214: default association will be selected because 'int' is not implicitly converted to 'int *'{{$}}
    n = _Generic((int)0, int *: 1, default: 0);
    n = _Generic(pc, char *: 1, void *: 2, default: 0);
    n = _Generic(u1 + u2, int: 1, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9216: essential type of the controlling expression 'unsigned8' does not match its standard type 'int'{{$}}
    n = _Generic(ev, int: 1, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9216: essential type of the controlling expression 'enum (E)' does not match its standard type 'enum E'{{$}}
    n = _Generic(3, int: 1, default: 0);
    n = _Generic(int, int: 1, default: 0);
    n = _Generic(int, default: 0);
// CHECK: {{^}}generic-selections.c:[[@LINE-1]]:8: note 9208: generic selection does not contain any non-default associations{{$}}
}
