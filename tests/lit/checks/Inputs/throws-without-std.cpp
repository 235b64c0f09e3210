// No declaration of std::exception in the unit: every thrown object is reported.
struct E {};
void f() { throw E(); }
// NOSTD: {{^}}throws-without-std.cpp:3:11: note 3902: thrown object of type 'E' is not a class derived from std::exception{{$}}
void g() { throw 42; }
// NOSTD: {{^}}throws-without-std.cpp:5:11: note 3902: thrown object of type 'int' is not a class derived from std::exception{{$}}
