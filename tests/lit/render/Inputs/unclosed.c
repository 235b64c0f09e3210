int a[2;
int f(int b) { return (b + 1; }
struct S { int m;
