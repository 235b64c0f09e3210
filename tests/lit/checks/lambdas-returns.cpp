// Lambda expressions (9442, 1970, 9424, 3903) and returned initializer lists (2427).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9442 +e1970 +e9424 +e3903 +e2427 lambdas-returns.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9442:' --implicit-check-not=' 1970:' --implicit-check-not=' 9424:' --implicit-check-not=' 3903:' --implicit-check-not=' 2427:' %s

namespace std {
template <class E> class initializer_list {
  const E *b;
  decltype(sizeof 0) n;
  constexpr initializer_list(const E *b, decltype(sizeof 0) n) : b(b), n(n) {}
public:
  constexpr initializer_list() : b(nullptr), n(0) {}
};
} // namespace std

int lambdas(int v)
{
    auto plain = [](int x) -> int { return x; };
    auto none = [v]() { };
    auto deduced = [](int x) { return x; };
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:19: note 3903: lambda implicitly returning 'int' does not explicitly specify return type{{$}}
    auto written = []() -> auto { return 1; };
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:19: note 3903: lambda implicitly returning 'int' written as 'auto' does not explicitly specify return type{{$}}
    auto copy = [=]() -> int { return v; };
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:17: note 1970: use of default capture (copy) in lambda expression{{$}}
    auto ref = [&] { return [v]() -> int { return v; }(); };
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:16: note 1970: use of default capture (reference) in lambda expression{{$}}
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-2]]:15: note 9424: parameter list omitted from lambda expression{{$}}
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-3]]:15: note 3903: lambda implicitly returning 'int' does not explicitly specify return type{{$}}
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-4]]:28: note 9442: nested lambda expression{{$}}
    auto generic = [](auto x) { return x; };
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:19: note 3903: lambda implicitly returning undeduced type does not explicitly specify return type{{$}}
    none();
    return plain(1) + deduced(2) + written() + copy() + ref() + generic(3);
}

std::initializer_list<int> local()
{
    std::initializer_list<int> il = {1, 2};
    return il;
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:11: warning 2427: initializer_list elements will be destroyed before returning{{$}}
}

std::initializer_list<int> braced()
{
    return {1, 2, 3};
// CHECK: {{^}}lambdas-returns.cpp:[[@LINE-1]]:11: warning 2427: initializer_list elements will be destroyed before returning{{$}}
}

std::initializer_list<int> kept()
{
    static std::initializer_list<int> held = {1, 2};
    return held;
}
