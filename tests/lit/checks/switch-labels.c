// Labels of a switch that stand in a block of their own or inside a loop.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9055 +e646 switch-labels.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9055:' --implicit-check-not=' 646:' %s

void f(int);

void labels(int x, int n)
{
    switch (x) {
    case 1:
        f(1);
        break;
    case 2: {
        f(2);
        break;
    }
    {
    case 3:
// CHECK: {{^}}switch-labels.c:[[@LINE-1]]:4: note 9055: most closely enclosing compound statement of this 'case' label is not a switch statement{{$}}
        f(3);
        break;
    }
    case 4:
        while (n--) {
    case 5:
// CHECK: {{^}}switch-labels.c:[[@LINE-1]]:4: note 9055: most closely enclosing compound statement of this 'case' label is not a switch statement{{$}}
// CHECK: {{^}}switch-labels.c:[[@LINE-2]]:4: warning 646: 'case' within 'while' loop; may have been misplaced{{$}}
            f(5);
        }
        break;
    default:
        for (;;) {
            switch (n) {
            case 6:
                break;
            default:
                break;
            }
            break;
        }
        break;
    }
}
