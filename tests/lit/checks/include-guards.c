// Repeated include files (537) and headers without a standard include guard (451 when
// included again, 967 at the first inclusion with the note at the directive): #pragma once
// and the alternate guard #if !defined(X) give the extra form of 967 and no 451; a missing
// header gives nothing.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e537 +e451 +e967 +e891 -e322 -e7 include-guards.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 537:' --implicit-check-not=' 451:' --implicit-check-not=' 967:' --implicit-check-not=' 891:' %s
#include "Inputs/guard-none.h"
// CHECK: {{^}}Inputs/guard-none.h:1:0: note 967: header file 'Inputs/guard-none.h' does not have a standard include guard{{$}}
// CHECK: {{^}}include-guards.c:[[@LINE-2]]:0: supplemental 891: header Inputs/guard-none.h included here{{$}}
#include "Inputs/guard-none.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-none.h'{{$}}
// CHECK: {{^}}include-guards.c:[[@LINE-2]]:0: warning 451: header file 'Inputs/guard-none.h' repeatedly included but has no header guard{{$}}
#include "Inputs/guard-once.h"
// CHECK: {{^}}Inputs/guard-once.h:1:0: note 967: header file 'Inputs/guard-once.h' does not have a standard include guard ('#pragma once' employed){{$}}
// CHECK: {{^}}include-guards.c:[[@LINE-2]]:0: supplemental 891: header Inputs/guard-once.h included here{{$}}
#include "Inputs/guard-once.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-once.h'{{$}}
#include "Inputs/guard-alt.h"
// CHECK: {{^}}Inputs/guard-alt.h:1:0: note 967: header file 'Inputs/guard-alt.h' does not have a standard include guard ('alternate include guard' employed){{$}}
// CHECK: {{^}}include-guards.c:[[@LINE-2]]:0: supplemental 891: header Inputs/guard-alt.h included here{{$}}
#include "Inputs/guard-alt.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-alt.h'{{$}}
#include "Inputs/guard-std.h"
#include "Inputs/guard-std.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-std.h'{{$}}
// Each header's guard is its own when the headers come again in another order.
#include "Inputs/guard-none.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-none.h'{{$}}
// CHECK: {{^}}include-guards.c:[[@LINE-2]]:0: warning 451: header file 'Inputs/guard-none.h' repeatedly included but has no header guard{{$}}
#include "Inputs/guard-alt.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-alt.h'{{$}}
#include "Inputs/guard-none.h"
// CHECK: {{^}}include-guards.c:[[@LINE-1]]:0: warning 537: repeated include file 'Inputs/guard-none.h'{{$}}
// CHECK: {{^}}include-guards.c:[[@LINE-2]]:0: warning 451: header file 'Inputs/guard-none.h' repeatedly included but has no header guard{{$}}
#include "Inputs/missing-header.h"
