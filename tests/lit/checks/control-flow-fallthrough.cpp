// Case labels reached from an `if` (616, 825): an `if` whose every branch that completes
// ends in `[[fallthrough]];` falls through on purpose, as a `[[fallthrough]];` that ends
// the clause does (`if (found) { ...; break; } else [[fallthrough]];`, the clause of a
// switch a macro writes for each value of a table). A branch that completes without it,
// and an `if` without else whose condition may be false, keep both messages.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -std=c++17 +e825 control-flow-fallthrough.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 616:' --implicit-check-not=' 825:' %s

int noteOf(int);

int pick(int v, bool b, bool c)
{
    int r = 0;
    switch (v) {
    case 0:
        if (b) {
            r = 1;
            break;
        } else [[fallthrough]];
    case 1:
        if (b)
            return 4;
        else if (c)
            break;
        else
            [[fallthrough]];
    case 2:
        if (c) {
            r += 3;
            [[fallthrough]];
        } else {
            return r;
        }
    case 3:
        if (b)
            r += noteOf(v);
        else
            [[fallthrough]];
    case 4:
// CHECK: {{^}}control-flow-fallthrough.cpp:[[@LINE-1]]:4: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow-fallthrough.cpp:[[@LINE-2]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
        if (c)
            [[fallthrough]];
    case 5:
// CHECK: {{^}}control-flow-fallthrough.cpp:[[@LINE-1]]:4: warning 616: control flow falls through to next case without an intervening comment{{$}}
// CHECK: {{^}}control-flow-fallthrough.cpp:[[@LINE-2]]:4: info 825: control flow falls through to next case without an intervening -fallthrough comment{{$}}
        r += 2;
        break;
    default:
        break;
    }
    return r;
}

int main() { return pick(noteOf(0), noteOf(1) != 0, noteOf(2) != 0); }
