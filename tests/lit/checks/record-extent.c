// A definition that starts in one file and ends in another (404), unless it starts in
// the main source file.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e404 record-extent.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 404:' %s
#include "Inputs/record-open.h"
// CHECK: {{^}}Inputs/record-open.h:1:0: warning 404: definition of 'Split' starts in 'Inputs/record-open.h' but ends in 'Inputs/record-close.h'{{$}}
struct Main {
  int head;
#include "Inputs/record-main-open.h"
struct Split s;
struct Main m;
