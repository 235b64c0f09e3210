// Broken code gives the front end's messages and nothing from the statement checks on
// the broken nodes.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9177 +e9178 +e408 +e697 +e779 +e2499 +e2498 +e523 +e9049 statement-checks-broken.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9177:' --implicit-check-not=' 9178:' --implicit-check-not=' 408:' --implicit-check-not=' 697:' --implicit-check-not=' 779:' --implicit-check-not=' 2499:' --implicit-check-not=' 2498:' --implicit-check-not=' 523:' --implicit-check-not=' 9049:' %s

int memcmp(const void *, const void *, unsigned long);
struct F { double d; };
enum E { E0 };

int broken(F a, F b, E e, int i)
{
    int r = memcmp(&a, &b, sizeof a + missing);
// CHECK: {{^}}statement-checks-broken.cpp:[[@LINE-1]]:38: error 40: use of undeclared identifier 'missing'{{$}}
    if (unknown)
// CHECK: {{^}}statement-checks-broken.cpp:[[@LINE-1]]:8: error 40: use of undeclared identifier 'unknown'{{$}}
        r++;
    r = nothing ? 1 : 2;
// CHECK: {{^}}statement-checks-broken.cpp:[[@LINE-1]]:8: error 40: use of undeclared identifier 'nothing'{{$}}
    switch (e) {
    case absent:
// CHECK: {{^}}statement-checks-broken.cpp:[[@LINE-1]]:9: error 40: use of undeclared identifier 'absent'{{$}}
        break;
    }
    i == lost;
// CHECK: {{^}}statement-checks-broken.cpp:[[@LINE-1]]:9: error 40: use of undeclared identifier 'lost'{{$}}
    i++ + gone();
// CHECK: {{^}}statement-checks-broken.cpp:[[@LINE-1]]:10: error 40: use of undeclared identifier 'gone'{{$}}
    return r;
}
