// Custom messages, appended texts, parameter info and the exit-status options.
// RUN: not %tarvex -b -v '+message(8001, hello   world)' | FileCheck --check-prefix=CUSTOM %s
// CUSTOM: info 8001: hello world
// RUN: not %tarvex -b -v '+message(9000,x)' '+message(just text)' | FileCheck --check-prefix=BADNUM %s
// BADNUM: error 72: bad option '+message(9000,x)': invalid custom message number '9000'
// BADNUM-NEXT: info 865: just text
// RUN: not %tarvex -b -v -t-2 '-exitcode(300)' | FileCheck --check-prefix=REFUSED %s
// REFUSED: error 72: bad option '-t-2': expected a positive integer for the tab width
// REFUSED: error 72: bad option '-exitcode(300)': expected an exit code from 0 to 255

// Appended texts follow the message; a qualified one only where a parameter has that name.
// RUN: not %tarvex -b -v -h1 -width=0 '-append(529,see the guide)' '-append(529(other),twice)' %s | FileCheck --check-prefix=APPEND %s
// APPEND: warning 529: local variable 'never' declared in 'f' not subsequently referenced see the guide{{$}}
// APPEND: warning 529: local variable 'other' declared in 'f' not subsequently referenced see the guide, twice{{$}}

// Parameter info is a progress report of its own: on standard output before the message,
// shaped by -format_verbosity, and on standard error as well only after +v.
// RUN: not %tarvex -b -v -h1 -width=0 '+paraminfo(529)' '-format_verbosity=<%%m>' %s 2>%t.err | FileCheck --check-prefix=INFO %s
// RUN: count 0 < %t.err
// INFO:      {{^}}<Parameter info for next message (529)
// INFO-NEXT: {{^}}>    <AST Anchor Node Type: none
// INFO-NEXT: {{^}}>    <Symbol parameter 1: 'never' (VarDecl) of type 'int'
// INFO-NEXT: {{^}}>    <Symbol parameter 2: 'f' (FunctionDecl) of type 'int (int, int)'
// INFO-NEXT: {{^}}>{{.*}}message-options.c  44  warning 529: local variable 'never' declared in 'f' not subsequently referenced
// RUN: not %tarvex -b -v -h1 -width=0 '+paraminfo(529)' +v %s 2>&1 >/dev/null | FileCheck --check-prefix=INFO-ERR %s
// INFO-ERR: {{^}}Parameter info for next message (529){{$}}
// INFO-ERR: {{^}}    Symbol parameter 1: 'never' (VarDecl) of type 'int'{{$}}

// Macro-expansion notes get their parameter info too.
// RUN: not %tarvex -b -v -width=0 '+paraminfo(893)' %S/../render/Inputs/macro.c | FileCheck --check-prefix=NOTE --match-full-lines %s
// NOTE:      {{.*}}error 48: indirection requires pointer operand ('int' invalid)
// NOTE:      Parameter info for next message (893)
// NOTE-NEXT:     AST Anchor Node Type: none
// NOTE-NEXT:     String parameter 1: 'DEREF'
// NOTE-NEXT: {{.*}}macro.c  1  supplemental 893: expanded from macro 'DEREF'

// Exit status: the count of messages, unless options say otherwise.
// RUN: %tarvex -b -v -h1 %s > /dev/null; test $? -eq 3
// RUN: %tarvex -b -v -h1 -zero %s > /dev/null
// RUN: %tarvex -b -v -h1 '+zero_err(529 w3)' %s > /dev/null
// RUN: %tarvex -b -v -h1 -zero '-exitcode(7)' %s > /dev/null; test $? -eq 7
// RUN: %tarvex -b -v -h1 '+zero_err(529)' %s > /dev/null; test $? -eq 1

static int f(int used, int unused_param) { int never; int other; return used; }
int main(void) { return f(1, 2); }
