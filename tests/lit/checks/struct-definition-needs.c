// Complete structure and union definitions that nothing in the module needs (9045, at the
// module wrap-up, in source order): only pointers to them are declared. Everything that
// needs the complete type marks a definition needed, also when it comes before it.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9045 struct-definition-needs.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9045:' %s
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9045 -e9045 struct-definition-needs.c 2>&1 | FileCheck --allow-empty --check-prefix=OFF %s
// OFF-NOT: 9045

struct Unneeded { int a; };
// CHECK: {{^}}struct-definition-needs.c:[[@LINE-1]]:0: note 9045: complete definition of 'Unneeded' is unnecessary in this translation unit{{$}}
struct Unneeded *unneeded;

union Shape { int i; float f; };
// CHECK: {{^}}struct-definition-needs.c:[[@LINE-1]]:0: note 9045: complete definition of 'Shape' is unnecessary in this translation unit{{$}}
union Shape *shape;

typedef struct Late Late;
typedef struct Node { struct Node *next; } Node;
// CHECK: {{^}}struct-definition-needs.c:[[@LINE-1]]:8: note 9045: complete definition of 'Node' is unnecessary in this translation unit{{$}}
Node *head;

struct Late { int a; };
// CHECK: {{^}}struct-definition-needs.c:[[@LINE-1]]:0: note 9045: complete definition of 'Late' is unnecessary in this translation unit{{$}}
Late *late;

/* Guards: each use below needs the complete type. */
struct Arrow { int a; };
struct Arrow *arrow;
void setArrow(void) { arrow->a = 1; }

struct Deref { int a; };
struct Deref *deref;
int readDeref(void) { return (*deref).a; }

struct Object { int a; };
struct Object object;

struct Sized { int a; };
unsigned long sized = sizeof(struct Sized);

struct Aligned { double d; };
unsigned long aligned = _Alignof(struct Aligned);

struct Element { int a; };
struct Element elements[4];

struct Inner { int a; };
struct Outer { struct Inner inner; };
struct Outer outer;

struct Returned { int a; };
struct Returned makeReturned(void);
int useReturned(void) { return makeReturned().a; }

struct Stepped { int a; };
struct Stepped *stepped;
struct Stepped *nextStepped(void) { return stepped + 1; }

struct Indexed { int a; };
struct Indexed *indexed;
int readIndexed(int i) { return indexed[i].a; }

struct Offset { int a; int b; };
unsigned long offset = __builtin_offsetof(struct Offset, b);

extern struct Early early;
struct Early { int a; };

struct Parameter;
void byValue(struct Parameter p);
struct Parameter { int a; };
