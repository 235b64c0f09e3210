// A file-scope structured binding is referenced and read through the names it binds; one whose
// names nobody uses is still unreferenced.
// RUN: not %tarvex -b -v -h1 '-width(0)' -std=c++17 -e765 -e843 -e1204 %s 2>&1 | FileCheck %s --match-full-lines --implicit-check-not='[bx, by]'
struct S { int a, b; };
S s = {1, 2};
auto [bx, by] = s;
auto [ux, uy] = s;
int use() { return bx + by; }
int main() { return use(); }
// CHECK: {{.*}}structured-bindings.cpp  7  info 714: external symbol '[ux, uy]' was defined but not referenced
