// Member functions whose bodies modify data reached through a pointer member: 1962, or 1763
// for a const member function. Members themselves, member arrays and element access through
// a class are the object's own data; constructors and destructors are never judged.
// RUN: cd %S && not %tarvex -b -h1 -e686 -w0 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e1962 +e1763 deep-modification.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 1962:' --implicit-check-not=' 1763:' %s

struct Vec {
  int *data;
  int &operator[](int i) { return data[i]; }
// CHECK: {{^}}deep-modification.cpp:[[@LINE-1]]:7: info 1962: member function 'Vec::operator[](int)' contains deep modification{{$}}
};

struct Deep {
  int *p_;
  int v;
  int a_[4];
  int *slots_[4];
  Vec vec_;
  Deep() : p_(0), v(0) { *p_ = 0; }
  ~Deep() { *p_ = 0; }
  void set() { *p_ = 1; }
// CHECK: {{^}}deep-modification.cpp:[[@LINE-1]]:7: info 1962: member function 'Deep::set(void)' contains deep modification{{$}}
  void index(int i) { p_[i] = 1; }
// CHECK: {{^}}deep-modification.cpp:[[@LINE-1]]:7: info 1962: member function 'Deep::index(int)' contains deep modification{{$}}
  void cset() const { p_[0] = 1; }
// CHECK: {{^}}deep-modification.cpp:[[@LINE-1]]:7: info 1763: const member function 'Deep::cset(void)' contains deep modification{{$}}
  int &exposed() const { return *p_; }
// CHECK: {{^}}deep-modification.cpp:[[@LINE-1]]:7: info 1763: const member function 'Deep::exposed(void)' contains deep modification{{$}}
  void throughSlot(int i) { *slots_[i] = 1; }
// CHECK: {{^}}deep-modification.cpp:[[@LINE-1]]:7: info 1962: member function 'Deep::throughSlot(int)' contains deep modification{{$}}
  // The object's own data: a member, an element of a member array, an element reached
  // through a member of class type, a pointer copied out of a member array.
  void shallow() { v = 1; }
  void element(int i) { a_[i] = 1; }
  void count(int i) { a_[i]++; }
  void classElement(int i) { vec_[i] = 1; }
  int *slot(int i) const { return slots_[i]; }
  int *pointer() const { return p_; }
  int read() const { return *p_ + a_[0]; }
};
