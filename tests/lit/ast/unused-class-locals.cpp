// Unreferenced locals of class type: one whose class declares a constructor or destructor
// is referenced only by them (1788), also where a template names it through its own
// parameters; a class with only compiler-generated special members, a template's own
// type parameter and a class template without a declared constructor give 529.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:\s%%t\s%%n:\s%%m' unused-class-locals.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 529:' --implicit-check-not=' 1788:' %s

struct Mutex { void lock(); void unlock(); };
template <class M> class Lock {
public:
  explicit Lock(M &m) : m_(m) { m_.lock(); }
  ~Lock() { m_.unlock(); }
private:
  M &m_;
};
template <class T> struct Box { T value; };
struct Plain { int x; };

Mutex mu;
void plain() {
  Lock<Mutex> held(mu);
// CHECK: {{^}}unused-class-locals.cpp:20: info 1788: variable 'held' of type 'Lock<Mutex>' is referenced only by its constructor/destructor{{$}}
  Plain p;
// CHECK: {{^}}unused-class-locals.cpp:22: warning 529: local variable 'p' declared in 'plain' not subsequently referenced{{$}}
}

template <class M> void guarded(M &m) {
  Lock<M> held(m);
// CHECK: {{^}}unused-class-locals.cpp:27: info 1788: variable 'held' of type 'Lock' is referenced only by its constructor/destructor{{$}}
  Box<M> boxed;
// CHECK: {{^}}unused-class-locals.cpp:29: warning 529: local variable 'boxed' declared in 'guarded' not subsequently referenced{{$}}
  M copy;
// CHECK: {{^}}unused-class-locals.cpp:31: warning 529: local variable 'copy' declared in 'guarded' not subsequently referenced{{$}}
}
void use() { guarded(mu); }
