// -emacro and --emacro with the message numbers in parentheses or braces: an expansion
// of a matching macro suppresses like the lint comments -e( (the expression the macro
// starts), --e( (the enclosing expression), -e{ (the declaration or statement it starts)
// and --e{ (the enclosing braced region).
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e528 -e893 %s | FileCheck --check-prefixes=CHECK,NONE --implicit-check-not=' 529 ' %s
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e528 -e893 '-emacro((529),EXPR)' %s | FileCheck --check-prefixes=CHECK,NEXTX --implicit-check-not=' 529 ' %s
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e528 -e893 '--emacro((529),EXPR)' %s | FileCheck --check-prefixes=CHECK,ENCLX --implicit-check-not=' 529 ' %s
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e528 -e893 '-emacro({529},DECL*)' %s | FileCheck --check-prefixes=CHECK,NEXTD --implicit-check-not=' 529 ' %s
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e528 -e893 '--emacro({529},NOTHING)' %s | FileCheck --check-prefixes=CHECK,ENCLD --implicit-check-not=' 529 ' %s
// The '+' list plays no part, nor does a pattern for other numbers.
// RUN: not %tarvex -b -v -h1 -width=0 '-format=%%l %%n %%m' -e528 -e893 '+emacro((529),EXPR)' '-emacro((530),EXPR)' %s | FileCheck --check-prefixes=CHECK,NONE --implicit-check-not=' 529 ' %s

#define DECLARE int hidden1;
#define EXPR ({ int hidden2; 0; })
#define NOTHING
static void a(void) { DECLARE int shown1; }
// NONE: 16 529 local variable 'hidden1' declared in 'a' not subsequently referenced
// NEXTX: 16 529 local variable 'hidden1' declared in 'a' not subsequently referenced
// ENCLX: 16 529 local variable 'hidden1' declared in 'a' not subsequently referenced
// ENCLD: 16 529 local variable 'hidden1' declared in 'a' not subsequently referenced
// CHECK: 16 529 local variable 'shown1' declared in 'a' not subsequently referenced
static int b(void) { int v = ({ int hidden4; 0; }) + EXPR; return v; }
// NONE: 22 529 local variable 'hidden4' declared in 'b' not subsequently referenced
// NONE: 22 529 local variable 'hidden2' declared in 'b' not subsequently referenced
// NEXTX: 22 529 local variable 'hidden4' declared in 'b' not subsequently referenced
// NEXTD: 22 529 local variable 'hidden4' declared in 'b' not subsequently referenced
// NEXTD: 22 529 local variable 'hidden2' declared in 'b' not subsequently referenced
// ENCLD: 22 529 local variable 'hidden4' declared in 'b' not subsequently referenced
// ENCLD: 22 529 local variable 'hidden2' declared in 'b' not subsequently referenced
static void d(void) { int hidden3; NOTHING; }
// NONE: 30 529 local variable 'hidden3' declared in 'd' not subsequently referenced
// NEXTX: 30 529 local variable 'hidden3' declared in 'd' not subsequently referenced
// ENCLX: 30 529 local variable 'hidden3' declared in 'd' not subsequently referenced
// NEXTD: 30 529 local variable 'hidden3' declared in 'd' not subsequently referenced
static void e(void) { int shown2; }
// CHECK: 35 529 local variable 'shown2' declared in 'e' not subsequently referenced
