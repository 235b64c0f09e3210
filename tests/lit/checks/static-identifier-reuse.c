// An identifier with static storage reused for another entity (9103), with the first
// declaration (891). Parameters, fields, local variables, thread-local variables and the
// redeclarations of one entity are left alone.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e9103 +e891 -unit_check static-identifier-reuse.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9103:' --implicit-check-not=' 891:' %s

static int count;
void local_struct(void) {
  struct count { int a; } s;
// CHECK: {{^}}static-identifier-reuse.c:[[@LINE-1]]:9: note 9103: identifier 'count' with static storage is reused{{$}}
// CHECK-NEXT: {{^}}static-identifier-reuse.c:6:11: supplemental 891: other name declared here{{$}}
  int count = 0;
  (void)s;
  (void)count;
}
static void helper(void);
static void helper(void) {}
int shared;
void local_typedef(void) {
  typedef int shared;
// CHECK: {{^}}static-identifier-reuse.c:[[@LINE-1]]:14: note 9103: identifier 'shared' with static storage is reused{{$}}
// CHECK-NEXT: {{^}}static-identifier-reuse.c:17:4: supplemental 891: other name declared here{{$}}
  shared value = 0;
  (void)value;
}
_Thread_local int perThread;
void thread_local_name(void) { struct perThread { int x; } t; (void)t; }
struct holder { int count; int helper; };
void parameters(int count, int shared);
int enumerators(void) {
  enum { first, helper };
// CHECK: {{^}}static-identifier-reuse.c:[[@LINE-1]]:16: note 9103: identifier 'helper' with static storage is reused{{$}}
// CHECK-NEXT: {{^}}static-identifier-reuse.c:15:12: supplemental 891: other name declared here{{$}}
  return first + helper;
}
