// References to enumerators and enumeration variables whose value is used as a plain
// number (641); uses where the value stays an enumeration give nothing.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e9019 -e838 enum-conversions.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 641:' --implicit-check-not=' 2641:' %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check enum-conversions.c 2>&1 | FileCheck --check-prefix=PLAIN %s
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -unit_check +fie enum-conversions.c 2>&1 | FileCheck --check-prefix=INTEGER --allow-empty --implicit-check-not=' 641:' %s

enum Color {RED, GREEN}; int main(void){int x = RED; return x;}
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:48: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
// PLAIN: enum-conversions.c  [[@LINE-2]]  warning 641: implicit conversion of enum 'Color' to integral type 'int'
int same(void){ enum Color c = GREEN; return c == RED; }

typedef enum { P, Q } T;
enum { ANON };
enum E { A, B = A, C = A + 1 };
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:23: warning 641: implicit conversion of enum 'E' to integral type 'int'{{$}}

int uses(int n, enum Color c, enum Color *pc, int *array) {
    int a[GREEN + 1];
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:10: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
    int b[RED + 1 ? 2 : 2];
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:10: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
    int bound[GREEN];
    int sum = n + RED;
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:18: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
    int t = P;
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:12: warning 641: implicit conversion of enum 'T' to integral type 'int'{{$}}
    int anonymous = ANON;
    if (RED) sum++;
    while (GREEN) break;
    switch (RED) { case GREEN: break; default: break; }
    sum += a[RED] + bound[0] + b[0] + array[GREEN];
    sum += (int) RED;
    if (n == RED)
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:13: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
        sum++;
    if (c == GREEN || c != RED)
        sum++;
    c = n ? RED : GREEN;
    pc = pc + RED;
    enum Color e = RED;
    e++;
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:4: warning 641: implicit conversion of enum 'Color' to integral type 'unsigned int'{{$}}
    e = 3;
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:4: warning 641: implicit conversion of enum 'Color' to integral type 'unsigned int'{{$}}
    e += 1;
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:4: warning 641: implicit conversion of enum 'Color' to integral type 'unsigned int'{{$}}
    n = e;
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:8: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
    c++;
    return sum + t + anonymous + n + (int) c + (int) e;
}

int designators[2] = { [GREEN] = 1 };
// INTEGER-NOT: 641

struct Table { int slots[GREEN + 1]; char names[GREEN]; };
// CHECK: {{^}}enum-conversions.c:[[@LINE-1]]:25: warning 641: implicit conversion of enum 'Color' to integral type 'int'{{$}}
enum Color pick(int n) {
    enum Color chosen;
    chosen = RED;
    chosen = n ? GREEN : RED;
    return chosen;
}
