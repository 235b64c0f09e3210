// The C++ places of implicit conversion: constructor arguments, member initializers,
// default member initializers, default arguments and the returns of lambdas.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e569 +e570 implicit-conversions.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 569:' --implicit-check-not=' 570:' %s

struct Holder {
    unsigned char small = 300;
// CHECK: {{^}}implicit-conversions.cpp:[[@LINE-1]]:26: warning 569: loss of information (non-static data member initialization) in implicit conversion from 'int' 300 (9 bits) to 'unsigned char' (8 bits){{$}}
    unsigned char braced{1};
    unsigned wide;
    Holder() : wide(-1) {}
// CHECK: {{^}}implicit-conversions.cpp:[[@LINE-1]]:20: warning 570: negative 'int' -1 loses sign during implicit conversion (non-static data member initialization) to 'unsigned int'{{$}}
    Holder(unsigned char c, unsigned w) : small(c), wide(w) {}
};

Holder made(256, -2);
// CHECK: {{^}}implicit-conversions.cpp:[[@LINE-1]]:12: warning 569: loss of information (call) in implicit conversion from 'int' 256 (9 bits) to 'unsigned char' (8 bits){{$}}
// CHECK: {{^}}implicit-conversions.cpp:[[@LINE-2]]:17: warning 570: negative 'int' -2 loses sign during implicit conversion (call) to 'unsigned int'{{$}}

// The lambda returns an int; the function around it an unsigned char.
unsigned char outer()
{
    auto inner = []() -> int { return -1000; };
    return inner() ? 1 : 2;
}

template <typename T> T pass(T value) { return value; }
unsigned char used = pass<unsigned char>(255);

// A default argument is judged once, where it is written, not at each call that uses it.
void defaulted(unsigned char c = 999);
// CHECK: {{^}}implicit-conversions.cpp:[[@LINE-1]]:33: warning 569: loss of information (initialization) in implicit conversion from 'int' 999 (10 bits) to 'unsigned char' (8 bits){{$}}
void callers() { defaulted(); defaulted(); }
