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

// RUN: not %tarvex -b -v -h1 -width=0 '+paraminfo(529)' %s 2>&1 >/dev/null | FileCheck --check-prefix=INFO %s
// INFO: Parameter info for next message (529)
// INFO: Symbol parameter 1: 'never' (VarDecl) of type 'int'

// Exit status: the count of messages, unless options say otherwise.
// RUN: %tarvex -b -v -h1 %s > /dev/null; test $? -eq 3
// RUN: %tarvex -b -v -h1 -zero %s > /dev/null
// RUN: %tarvex -b -v -h1 '+zero_err(529 w3)' %s > /dev/null
// RUN: %tarvex -b -v -h1 -zero '-exitcode(7)' %s > /dev/null; test $? -eq 7
// RUN: %tarvex -b -v -h1 '+zero_err(529)' %s > /dev/null; test $? -eq 1

static int f(int used, int unused_param) { int never; int other; return used; }
int main(void) { return f(1, 2); }
