// Declarations of one function compared in source order, then with the methods it
// overrides: parameters named differently (9072, 9272) and parameter or return types
// spelled through another type alias (9073, 9094, 9273, 9294), each with its note.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9072 +e9073 +e9094 +e9272 +e9273 +e9294 +e891 redeclarations.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9072:' --implicit-check-not=' 9073:' --implicit-check-not=' 9094:' --implicit-check-not=' 9272:' --implicit-check-not=' 9273:' --implicit-check-not=' 9294:' --implicit-check-not=' 891:' %s

typedef unsigned long size_type;
void resize(size_type n);
void resize(unsigned long n);
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:12: note 9073: parameter 1 of function 'resize(unsigned long)' has type alias name type difference with previous declaration ('unsigned long' vs 'size_type' (aka 'unsigned long')){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-3]]:12: supplemental 891: previous declaration is here{{$}}

void rename(int a);
void rename(int b);
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:16: note 9072: parameter 1 of function 'rename(int)' has different name than previous declaration ('b' vs 'a'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-3]]:16: supplemental 891: previous declaration is here{{$}}

// An unnamed parameter records nothing: b is compared with a only.
void later(int);
void later(int a);
void later(int b);
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:15: note 9072: parameter 1 of function 'later(int)' has different name than previous declaration ('b' vs 'a'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-3]]:15: supplemental 891: previous declaration is here{{$}}

// Alias, plain, alias: each declaration against the one just before it.
typedef int Count;
Count tally(Count x);
int tally(int x);
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:10: note 9073: parameter 1 of function 'tally(int)' has type alias name type difference with previous declaration ('int' vs 'Count' (aka 'int')){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-3]]:12: supplemental 891: previous declaration is here{{$}}
// CHECK: {{^}}redeclarations.cpp:[[@LINE-3]]:0: note 9094: return type of function 'tally(int)' has type alias name difference with previous declaration ('int' vs 'Count' (aka 'int')){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-5]]:0: supplemental 891: previous declaration is here{{$}}
Count tally(Count x);
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:12: note 9073: parameter 1 of function 'tally(Count)' has type alias name type difference with previous declaration ('Count' (aka 'int') vs 'int'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-7]]:10: supplemental 891: previous declaration is here{{$}}
// CHECK: {{^}}redeclarations.cpp:[[@LINE-3]]:0: note 9094: return type of function 'tally(Count)' has type alias name difference with previous declaration ('Count' (aka 'int') vs 'int'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-9]]:0: supplemental 891: previous declaration is here{{$}}

// The very same alias twice is never compared.
void same(Count c);
void same(Count c);

struct Base {
  virtual void put(int value);
  virtual int get();
};
struct Derived : Base {
  void put(Count v) override;
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:11: note 9273: parameter 1 of function 'Derived::put(Count)' has type alias name difference with overridden function 'Base::put(int)' ('Count' (aka 'int') vs 'int'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-6]]:19: supplemental 891: previous declaration is here{{$}}
// CHECK: {{^}}redeclarations.cpp:[[@LINE-3]]:17: note 9272: parameter 1 of function 'Derived::put(Count)' has different name than overridden function 'Base::put(int)' ('v' vs 'value'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-8]]:23: supplemental 891: previous declaration is here{{$}}
  Count get() override;
// CHECK: {{^}}redeclarations.cpp:[[@LINE-1]]:2: note 9294: return type of function 'Derived::get(void)' has type alias name difference with overridden function 'Base::get(void)' ('Count' (aka 'int') vs 'int'){{$}}
// CHECK-NEXT: {{^}}redeclarations.cpp:[[@LINE-10]]:10: supplemental 891: previous declaration is here{{$}}
};

// Members of a class template instantiation carry substituted parameters: never reported.
template <typename T> struct Box {
  void put(T item);
};
template <typename T> void Box<T>::put(T item) {}
Box<int> box;
