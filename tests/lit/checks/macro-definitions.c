// The checks of #define directives: function-like macros (9026, not for a -d option),
// unparenthesized expressions (773, and 973 for a leading unary operator, gated by 773),
// multi-statement macros outside do ... while (0) (9502), a list beginning with '=' (723)
// or ending with ';' (823), macros hiding a function with semantics (683; under +fcm 828
// when the name is only surrounded by underscores, under ++fcm ++fcm always) and macro
// names that are keywords of the language (9051, 9052).
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c99 +e9026 +e683 +e828 +e9051 +e9052 +e773 +e973 +e9502 +e723 +e823 '-dDOPT(x)=x' macro-definitions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9026:' --implicit-check-not=' 683:' --implicit-check-not=' 828:' --implicit-check-not=' 9051:' --implicit-check-not=' 9052:' --implicit-check-not=' 773:' --implicit-check-not=' 973:' --implicit-check-not=' 9502:' --implicit-check-not=' 723:' --implicit-check-not=' 823:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c99 +e683 +e828 +fcm macro-definitions.c 2>&1 | FileCheck --strict-whitespace --check-prefix=CM1 --implicit-check-not=' 683:' --implicit-check-not=' 828:' %s
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check -std=c99 +e683 +e828 ++fcm ++fcm macro-definitions.c 2>&1 | FileCheck --strict-whitespace --check-prefix=CM2 --implicit-check-not=' 683:' --implicit-check-not=' 828:' %s
// With 773 suppressed 973 is not issued either.
// RUN: cd %S && %tarvex -b -v -w1 -h1 '-width(0)' -unit_check -std=c99 +e973 macro-definitions.c 2>&1 | count 0
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e9051 +e9052 Inputs/macro-keywords.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=CXX --implicit-check-not=' 9051:' --implicit-check-not=' 9052:' %s
#define FLIKE(x) ((x) + 1)
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 9026: function-like macro, 'FLIKE', defined{{$}}
#define SUM a+b
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: info 773: expression-like macro 'SUM' not parenthesized{{$}}
/* Parenthesized: nothing. */
#define GOOD (a+b)
#define NEG -1
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 973: unary operator in macro 'NEG' not parenthesized{{$}}
/* The do ... while (0) forms: nothing. */
#define DOWHILE do { f(); g(); } while (0)
#define DOWHILESEMI do { f(); g(); } while (0);
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 9502: multi-statement macro 'DOWHILESEMI' is not enclosed in monocarpic do-while loop{{$}}
// CHECK: {{^}}macro-definitions.c:[[@LINE-2]]:46: info 823: definition of macro 'DOWHILESEMI' ends in semi-colon{{$}}
#define DOWHILE1 do { f(); g(); } while (1)
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 9502: multi-statement macro 'DOWHILE1' is not enclosed in monocarpic do-while loop{{$}}
#define TWO f(); g()
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 9502: multi-statement macro 'TWO' is not enclosed in monocarpic do-while loop{{$}}
/* No semicolon: nothing. */
#define BRACES {}
#define DOWHILEFALSE do { f(); } while (false)
#define DOWHILE0L do { f(); } while (0L)
#define EQ = 3
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 973: unary operator in macro 'EQ' not parenthesized{{$}}
// CHECK: {{^}}macro-definitions.c:[[@LINE-2]]:11: info 723: macro definition starting with = is suspicious{{$}}
#define SEMI 3;
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 9502: multi-statement macro 'SEMI' is not enclosed in monocarpic do-while loop{{$}}
// CHECK: {{^}}macro-definitions.c:[[@LINE-2]]:14: info 823: definition of macro 'SEMI' ends in semi-colon{{$}}
#define strcpy my_strcpy
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: warning 683: function 'strcpy' #define'd, semantics may be lost{{$}}
// CM1: {{^}}macro-definitions.c:[[@LINE-2]]:8: warning 683: function 'strcpy' #define'd, semantics may be lost{{$}}
// CM2: {{^}}macro-definitions.c:[[@LINE-3]]:8: info 828: semantics of 'strcpy' copied to function 'my_strcpy'{{$}}
#define strcat __strcat_
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: warning 683: function 'strcat' #define'd, semantics may be lost{{$}}
// CM1: {{^}}macro-definitions.c:[[@LINE-2]]:8: info 828: semantics of 'strcat' copied to function '__strcat_'{{$}}
// CM2: {{^}}macro-definitions.c:[[@LINE-3]]:8: info 828: semantics of 'strcat' copied to function '__strcat_'{{$}}
#define strncpy __x_strncpy
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: warning 683: function 'strncpy' #define'd, semantics may be lost{{$}}
// CM1: {{^}}macro-definitions.c:[[@LINE-2]]:8: warning 683: function 'strncpy' #define'd, semantics may be lost{{$}}
// CM2: {{^}}macro-definitions.c:[[@LINE-3]]:8: info 828: semantics of 'strncpy' copied to function '__x_strncpy'{{$}}
#define inline __inline
// CHECK: {{^}}macro-definitions.c:[[@LINE-1]]:8: note 9051: macro 'inline' defined with the same name as a C keyword{{$}}
/* Not a keyword of C: nothing. */
#define class klass
// CXX: {{^}}Inputs/macro-keywords.cpp:1:8: note 9052: macro 'inline' defined with the same name as a C++ keyword{{$}}
// CXX: {{^}}Inputs/macro-keywords.cpp:2:8: note 9052: macro 'class' defined with the same name as a C++ keyword{{$}}
