// Constructors, comparison and assignment operators and noreturn functions: a default
// constructor defaulted outside its class (1422), comparison operators not returning bool
// (9186; an instantiation is left to its origin when the origin's return type is not
// dependent), virtual assignments that are neither copy nor move assignments (9438), the
// return type (9447) and the returned value (9448) of assignment operators, noreturn
// functions returning a value (841).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 -std=c++20 +e1422 +e9186 +e9438 +e9447 +e9448 +e841 operator-declarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1422:' --implicit-check-not=' 9186:' --implicit-check-not=' 9438:' --implicit-check-not=' 9447:' --implicit-check-not=' 9448:' --implicit-check-not=' 841:' %s
struct Counter {
  Counter();
  Counter &operator=(const Counter &) = default;
  virtual Counter &operator=(int);
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:19: note 9438: non-copy, non-move assignment operator 'Counter::operator=' should not be virtual{{$}}
  Counter operator+=(int);
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:10: info 9447: the return type of member assignment operator 'Counter::operator+=' should be 'Counter &'{{$}}
  Counter &operator-=(int) const;
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:11: info 9447: the return type of member assignment operator 'Counter::operator-=' should be 'const Counter &'{{$}}
  int operator==(const Counter &) const;
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:6: note 9186: non-Boolean return type 'int' for comparison function 'Counter::operator=='{{$}}
  bool operator!=(const Counter &) const;
  auto operator<=>(const Counter &) const = default;
  int value;
};
Counter::Counter() = default;
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:9: warning 1422: default constructor 'Counter::Counter(void)' defaulted outside of class{{$}}
Counter &Counter::operator=(int v) { value = v; return *this; }
Counter Counter::operator+=(int v) { value += v; return (*this); }
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:17: info 9447: the return type of member assignment operator 'Counter::operator+=' should be 'Counter &'{{$}}
Counter &Counter::operator-=(int) const { Counter *other = nullptr; return *other; }
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:18: info 9447: the return type of member assignment operator 'Counter::operator-=' should be 'const Counter &'{{$}}
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-2]]:68: info 9448: the return value of member assignment operator 'Counter::operator-=' should be *this{{$}}
struct Inline { Inline() = default; };
struct Plain { int x; };
Plain &operator*=(Plain &left, int k) { left.x *= k; return left; }
Plain &operator/=(Plain &left, int k) { static Plain other; left.x /= k; return other; }
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:73: info 9448: the return value of non-member assignment operator 'operator/=' should be the first parameter{{$}}
[[noreturn]] int stop();
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:17: info 841: function 'stop' is specified as noreturn and declared with non-void return type 'int'{{$}}
[[noreturn]] void halt();
template <typename T> struct Cmp { T operator<(const Cmp &) const; int operator>(const Cmp &) const { return 0; } };
// CHECK: {{^}}operator-declarations.cpp:[[@LINE-1]]:71: note 9186: non-Boolean return type 'int' for comparison function 'Cmp::operator>'{{$}}
Cmp<int> cmp;
bool later = cmp > cmp;
