// Declarations in C: variables or functions declared in the module and not defined there
// (2701), extern variables of an undefined structure type (945), variables of static
// storage neither const nor atomic (956), the first declaration before an #include (9019)
// and returns before the end of a function (904).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e945 +e956 +e9019 +e904 +e1756 +e9436 declaration-checks.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 2701:' --implicit-check-not=' 945:' --implicit-check-not=' 956:' --implicit-check-not=' 9019:' --implicit-check-not=' 904:' --implicit-check-not=' 1756:' --implicit-check-not=' 9436:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check declaration-checks.c 2>&1 | FileCheck --check-prefix=PLAIN %s

int first;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:4: note 9019: declaration of 'first' before #include{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:4: note 956: extern variable 'first' of type 'int' is neither const nor atomic{{$}}
#include "Inputs/declarations-c.h"
// CHECK: {{^}}Inputs/declarations-c.h:2:11: note 956: extern variable 'variableInHeader' of type 'int' is neither const nor atomic{{$}}
// Only the first declaration of the module is examined for 9019.
int second;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:4: note 956: extern variable 'second' of type 'int' is neither const nor atomic{{$}}
#include "Inputs/declarations-c.h"
// CHECK: {{^}}Inputs/declarations-c.h:2:11: note 956: extern variable 'variableInHeader' of type 'int' is neither const nor atomic{{$}}

int helper(int);
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:4: info 2701: function 'helper' declared outside of header is not defined in the same source file{{$}}
// PLAIN: declaration-checks.c  [[@LINE-2]]  info 2701: function 'helper' declared outside of header is not defined in the same source file
extern int undefinedVariable;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:11: info 2701: variable 'undefinedVariable' declared outside of header is not defined in the same source file{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:11: note 956: extern variable 'undefinedVariable' of type 'int' is neither const nor atomic{{$}}
// Defined later in the module, static, or declared in a header: nothing.
extern int definedLater;
int definedLater = 1;
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:11: note 956: extern variable 'definedLater' of type 'int' is neither const nor atomic{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:4: note 956: extern variable 'definedLater' of type 'int' is neither const nor atomic{{$}}
extern int tentative;
int tentative;
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:11: note 956: extern variable 'tentative' of type 'int' is neither const nor atomic{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:4: note 956: extern variable 'tentative' of type 'int' is neither const nor atomic{{$}}
extern int countedByMacro;
#define COUNTER(name) int name = 0;
COUNTER(countedByMacro)
// CHECK: {{^}}declaration-checks.c:[[@LINE-3]]:11: note 956: extern variable 'countedByMacro' of type 'int' is neither const nor atomic{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:8: note 956: extern variable 'countedByMacro' of type 'int' is neither const nor atomic{{$}}
int definedBelow(void);
static int staticFunction(void);
static int hidden;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:11: note 956: static variable 'hidden' of type 'int' is neither const nor atomic{{$}}
const int constant = 1;
_Atomic int atomic;
_Thread_local int perThread;

struct Unknown;
struct Known { int k; };
extern struct Unknown unknown;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:22: info 2701: variable 'unknown' declared outside of header is not defined in the same source file{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:22: note 945: variable of undefined structure type declared to be extern{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-3]]:22: note 956: extern variable 'unknown' of type 'struct Unknown' is neither const nor atomic{{$}}
extern struct Known known;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:20: info 2701: variable 'known' declared outside of header is not defined in the same source file{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:20: note 956: extern variable 'known' of type 'struct Known' is neither const nor atomic{{$}}
extern struct Unknown *pointer;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:23: info 2701: variable 'pointer' declared outside of header is not defined in the same source file{{$}}
// CHECK: {{^}}declaration-checks.c:[[@LINE-2]]:23: note 956: extern variable 'pointer' of type 'struct Unknown *' is neither const nor atomic{{$}}

int definedBelow(void) {
    static int counter;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:15: note 956: static local variable 'counter' of type 'int' is neither const nor atomic{{$}}
    int local = 0;
    int array[3] = {0};
    if (counter)
        return 1;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:8: note 904: return statement before end of function 'definedBelow'{{$}}
    {
        return array[0];
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:8: note 904: return statement before end of function 'definedBelow'{{$}}
    }
    return local + staticFunction() + helper(1) + declaredInHeader(variableInHeader) + hidden;
}

int early(int x) {
    return x;
// CHECK: {{^}}declaration-checks.c:[[@LINE-1]]:4: note 904: return statement before end of function 'early'{{$}}
    x++;
}

static int staticFunction(void) { return 0; }
