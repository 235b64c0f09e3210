// Class design: pure functions overriding impure ones (9170), downcasts of polymorphic
// classes through pointers (9171), bitwise operands of differing underlying types (9172),
// virtual bases (9174), non-virtual bases reached along several paths (1748), and gotos to
// labels above them (9064).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9170 +e9171 +e9172 +e9174 +e1748 +e9064 class-design.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9170:' --implicit-check-not=' 9171:' --implicit-check-not=' 9172:' --implicit-check-not=' 9174:' --implicit-check-not=' 1748:' --implicit-check-not=' 9064:' %s
struct Shape { virtual void draw(); virtual void area() = 0; virtual ~Shape(); };
struct Abstract : Shape { void draw() override = 0; void area() override = 0; };
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:26: note 9170: pure function 'Abstract::draw(void)' overrides non-pure function 'Shape::draw(void)'{{$}}
struct Circle : Shape { void draw() override; void area() override; };
struct Plain { int x; };
struct Special : Plain { int y; };
void casts(Shape *shape, Plain *plain, Circle *circle) {
  Circle *c1 = static_cast<Circle *>(shape);
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:15: note 9171: downcast of polymorphic type 'Shape' to type 'Circle'{{$}}
  Circle *c2 = dynamic_cast<Circle *>(shape);
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:15: note 9171: downcast of polymorphic type 'Shape' to type 'Circle'{{$}}
  Circle *c3 = (Circle *)shape;
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:15: note 9171: downcast of polymorphic type 'Shape' to type 'Circle'{{$}}
  Special *s1 = static_cast<Special *>(plain);
  Shape *up = static_cast<Shape *>(circle);
  Circle &r = static_cast<Circle &>(*shape);
  (void)c1; (void)c2; (void)c3; (void)s1; (void)up; (void)r;
}
void bits(unsigned char uc, unsigned short us, unsigned char uc2) {
  unsigned r1 = uc & us;
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:19: note 9172: bitwise operator '&' used with non-constant operands of differing underlying types ('unsigned char' and 'unsigned short'){{$}}
  unsigned r2 = uc & uc2;
  unsigned r3 = uc & 0x0F;
  us |= uc;
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:5: note 9172: bitwise operator '|=' used with non-constant operands of differing underlying types ('unsigned short' and 'unsigned char'){{$}}
  (void)r1; (void)r2; (void)r3;
}
struct A { int a; };
struct B1 : A { int b1; };
struct B2 : A { int b2; };
struct D : B1, B2 { int d; };
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:0: info 1748: non-virtual base class 'A' included twice in class 'D'{{$}}
struct VA { int a; };
struct V1 : virtual VA {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'VA' is a virtual base class of 'V1'{{$}}
struct V2 : virtual VA {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'VA' is a virtual base class of 'V2'{{$}}
struct VD : V1, V2 {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'VA' is a virtual base class of 'VD'{{$}}
struct Mixed : V1, VA {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'VA' is a virtual base class of 'Mixed'{{$}}
// CHECK: {{^}}class-design.cpp:[[@LINE-2]]:0: info 1748: non-virtual base class 'VA' included twice in class 'Mixed'{{$}}
template <typename T> struct Holder { struct Inner : B1, B2 {}; };
template <typename T> struct Dep : T, B1 {};
int jumps(int n) {
top:
  if (n-- > 0)
    goto top;
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:9: note 9064: goto references earlier label 'top'{{$}}
  goto bottom;
bottom:
  return n;
}
// A base of a virtual base is one subobject however many paths lead to it: no 1748 for P.
struct P { int p; };
struct Q : P {};
struct VQ1 : virtual Q {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'Q' is a virtual base class of 'VQ1'{{$}}
struct VQ2 : virtual Q {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'Q' is a virtual base class of 'VQ2'{{$}}
struct Join : VQ1, VQ2 {};
// CHECK: {{^}}class-design.cpp:[[@LINE-1]]:7: note 9174: 'Q' is a virtual base class of 'Join'{{$}}
