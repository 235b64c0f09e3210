// A return or a goto ends a switch clause only while the MISRA interpretation that lets it
// replace a break is in force.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9077 +e9090 switch-break-interpretations.c 2>&1 | FileCheck --strict-whitespace --check-prefix=PLAIN --implicit-check-not=' 9077:' --implicit-check-not=' 9090:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9077 +e9090 '+misra_interpret(any, return can replace break in switch)' switch-break-interpretations.c 2>&1 | FileCheck --strict-whitespace --check-prefix=RETURN --implicit-check-not=' 9077:' --implicit-check-not=' 9090:' %s
// RUN: cd %S && %tarvex -unit_check -e2701 -e801 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9077 +e9090 '+misra_interpret(any, return can replace break in switch)' '+misra_interpret(any, goto can replace break in switch)' switch-break-interpretations.c 2>&1 | FileCheck --allow-empty --check-prefix=BOTH --implicit-check-not=' 9077:' --implicit-check-not=' 9090:' %s

void f(void);

int g(int x)
{
    // BOTH-NOT: {{ (9077|9090):}}
    switch (x) {
// PLAIN: {{^}}switch-break-interpretations.c:[[@LINE+11]]:8: note 9077: missing unconditional break from final switch case{{$}}
    case 1:
// PLAIN: {{^}}switch-break-interpretations.c:[[@LINE-1]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
        f();
        return 1;
    case 2:
// PLAIN: {{^}}switch-break-interpretations.c:[[@LINE-1]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
// RETURN: {{^}}switch-break-interpretations.c:[[@LINE-2]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
        goto out;
    default:
// PLAIN: {{^}}switch-break-interpretations.c:[[@LINE-1]]:4: note 9090: switch case lacks unconditional break or throw{{$}}
        return 0;
    }
out:
    return 2;
}
