// Positive indentation (539) after a first statement written on the line of its block's
// opening brace (`{   if (n > 8) return 1;`): the statements below line up with that
// statement, not with the brace. A tab after the brace advances to the next tab stop.
// RUN: cd %S && not %tarvex -w1 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -unit_check +e539 +e891 indentation-brace-line.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 539:' --implicit-check-not=' 891:' %s
void a(void); void b(void);
int lined_up(int n) {
    {   if (n > 8) return 1;
        if (n > 4) return 2;
        if (n) a();
    }
    {	if (n < 0) return 3;
	if (n < -4) a();
    }
    {   for (; n > 0; --n) a();
        b();
    }
    return 0;
}
// Further in than the first statement, or than the line of a brace that follows other
// text: the statement looks controlled.
int further(int n) {
    {   if (n > 8) a();
            b();
// CHECK: {{^}}indentation-brace-line.c:[[#@LINE-1]]:12: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation-brace-line.c:[[#@LINE-3]]:8: supplemental 891: statement is not controlled by preceding control structure{{$}}
    }
    if (n) { if (n > 2) a();
        b(); }
// CHECK: {{^}}indentation-brace-line.c:[[#@LINE-1]]:8: warning 539: unexpected positive indentation{{$}}
// CHECK: {{^}}indentation-brace-line.c:[[#@LINE-3]]:13: supplemental 891: statement is not controlled by preceding control structure{{$}}
    return 0;
}
