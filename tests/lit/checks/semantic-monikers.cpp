// The names under which semantics options can name a function (879): at calls and
// constructions with the flag sf at 1, at first declarations with sf at 2.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e879 +fsf -e2701 -e1762 semantic-monikers.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=CALLS --implicit-check-not=' 879:' %s
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e879 +fsf ++fsf -e2701 -e1762 semantic-monikers.cpp 2>&1 | FileCheck --strict-whitespace --check-prefix=DECLS --implicit-check-not=' 879:' %s

namespace n { void f(int); }
// DECLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:19: info 879: semantic monikers are 'n::f(int)' and 'n::f'{{$}}
void n::f(int) {}
template <class T> void g(T) {}
// DECLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:24: info 879: semantic monikers are 'g(T)' and 'g'{{$}}
struct T { T(int, int); };
// DECLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:11: info 879: semantic monikers are 'T::T(int, int)' and 'T::T'{{$}}

void use(void (*fp)(int)) {
// DECLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:5: info 879: semantic monikers are 'use(void (*)(int))' and 'use'{{$}}
  n::f(1);
// CALLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:2: info 879: semantic monikers are 'n::f(int)' and 'n::f'{{$}}
  g(1);
// CALLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:2: info 879: semantic monikers are 'g(int)', 'g(T)', and 'g'{{$}}
  fp(1);
  T x(1, 2);
// CALLS: {{^}}semantic-monikers.cpp:[[@LINE-1]]:4: info 879: semantic monikers are 'T::T(int, int)' and 'T::T'{{$}}
}
