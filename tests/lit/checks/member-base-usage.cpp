// A member accessed through an object or `this` named directly is referenced, and so is
// the member of the class template it was instantiated from: no 754 for it.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e754 member-base-usage.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 754:' %s

template <class T> struct Box {
    T value;
    T spare;
// CHECK: {{^}}member-base-usage.cpp:[[@LINE-1]]:6: info 754: local struct member 'Box::spare' not referenced{{$}}
    T held;
    T get() const { return this->held; }
};
int get(Box<int> &b) { return b.value + b.get(); }
