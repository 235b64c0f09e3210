// Before C++11 a static const data member keeps a class an interface (9432 with 831);
// from C++11 on it disqualifies the class.
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9432 +e831 -std=c++03 interface-bases-cxx03.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=CXX03 --implicit-check-not=' 9432:' --implicit-check-not=' 831:' %s
// RUN: cd %S && not %tarvex -w0 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9432 +e831 -std=c++11 interface-bases-cxx03.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=CXX11 --implicit-check-not=' 9432:' --implicit-check-not=' 831:' %s
class ConstStatic { public: static const int k = 1; virtual void f() = 0; };
class Data { public: int a; };
class Mixed : public ConstStatic, public Data {};
// CXX11: {{^}}interface-bases-cxx03.cpp:[[@LINE-1]]:6: note 9432: class 'Mixed' has multiple non-interface bases{{$}}
// CXX11: {{^}}interface-bases-cxx03.cpp:[[@LINE-2]]:6: supplemental 831: bases ConstStatic and Data are not interfaces{{$}}
class Other { public: int b; };
class Two : public Data, public Other {};
// CXX03: {{^}}interface-bases-cxx03.cpp:[[@LINE-1]]:6: note 9432: class 'Two' has multiple non-interface bases{{$}}
// CXX03: {{^}}interface-bases-cxx03.cpp:[[@LINE-2]]:6: supplemental 831: bases Data and Other are not interfaces{{$}}
// CXX11: {{^}}interface-bases-cxx03.cpp:[[@LINE-3]]:6: note 9432: class 'Two' has multiple non-interface bases{{$}}
// CXX11: {{^}}interface-bases-cxx03.cpp:[[@LINE-4]]:6: supplemental 831: bases Data and Other are not interfaces{{$}}
