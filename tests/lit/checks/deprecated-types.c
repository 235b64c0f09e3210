// Types that -deprecate names: 586 where such a type is written (a "basetype" entry is
// found through typedefs, a "type" entry only as written), nothing inside typedefs, and
// 986 for a typedef whose target, below pointers, arrays, qualifiers and return types, is
// such a type.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check '-deprecate(type,int,no int)' '-deprecate(basetype,long)' +e586 +e986 deprecated-types.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 586:' --implicit-check-not=' 986:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check '-deprecate(basetype,int)' +e586 +e986 deprecated-types.c 2>&1 | FileCheck --strict-whitespace --check-prefix=BASE --implicit-check-not=' 586:' --implicit-check-not=' 986:' %s
typedef int myint;
// CHECK: {{^}}deprecated-types.c:[[@LINE-1]]:12: note 986: target type 'int' of type alias 'myint' is deprecated{{$}}
typedef const int *pci;
// CHECK: {{^}}deprecated-types.c:[[@LINE-1]]:19: note 986: target type 'int' of type alias 'pci' is deprecated{{$}}
typedef myint arr3[3];
typedef long (*fnret)(void);
int x;
// CHECK: {{^}}deprecated-types.c:[[@LINE-1]]:0: warning 586: type 'int' is deprecated. no int{{$}}
myint y;
const int z = 1;
// CHECK: {{^}}deprecated-types.c:[[@LINE-1]]:6: warning 586: type 'int' is deprecated. no int{{$}}
unsigned u;
long l;
// CHECK: {{^}}deprecated-types.c:[[@LINE-1]]:0: warning 586: type 'long' is deprecated. {{$}}
int f(myint a) { return a; }
// CHECK: {{^}}deprecated-types.c:[[@LINE-1]]:0: warning 586: type 'int' is deprecated. no int{{$}}
// BASE: {{^}}deprecated-types.c:13:0: warning 586: type 'int' is deprecated. {{$}}
// BASE: {{^}}deprecated-types.c:15:0: warning 586: type 'int' is deprecated. {{$}}
// BASE: {{^}}deprecated-types.c:16:6: warning 586: type 'int' is deprecated. {{$}}
// BASE: {{^}}deprecated-types.c:21:0: warning 586: type 'int' is deprecated. {{$}}
// BASE: {{^}}deprecated-types.c:21:6: warning 586: type 'int' is deprecated. {{$}}
