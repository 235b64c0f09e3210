// A member's value subtracted from this, where this->member was probably meant (3450).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e3450 expression-shape.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 3450:' %s

struct Node {
    int m;
    const Node *back() const
    {
        const Node *p = this - m;
// CHECK: {{^}}expression-shape.cpp:[[@LINE-1]]:29: warning 3450: subtracting value of member 'Node::m' from the address referred to by the 'this' pointer; use of -> to access the member may have been intended{{$}}
        p = this - this->m;
        p = this - (m);
        return p;
    }
};
