// Buffers passed as destination and source (464), incompatible pointees of memcpy,
// memmove and memcmp (857), memcmp over pointees unfit for byte comparison (9098), static
// between the brackets of an array parameter (9043) and static variables whose
// initializer has side effects (35).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e464 +e857 +e9098 +e9043 +e35 buffer-arguments.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 464:' --implicit-check-not=' 857:' --implicit-check-not=' 9098:' --implicit-check-not=' 9043:' --implicit-check-not=' 35:' %s

char *strcpy(char *, const char *);
void *memcpy(void *, const void *, unsigned long);
void *memmove(void *, const void *, unsigned long);
int memcmp(const void *, const void *, unsigned long);
int sprintf(char *, const char *, ...);
char *mark(char *);

void buffers(char *buf, char *other, unsigned long n, char **table, int i)
{
    strcpy(buf, buf);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:11: warning 464: buffer arguments '1' and '2' in call to function 'strcpy' overlap{{$}}
    strcpy(table[i], (const char *)table[i]);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:11: warning 464: buffer arguments '1' and '2' in call to function 'strcpy' overlap{{$}}
    memcpy(buf, buf, n);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:11: warning 464: buffer arguments '1' and '2' in call to function 'memcpy' overlap{{$}}
    sprintf(buf, "%s", buf);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:12: warning 464: buffer arguments '1' and '3' in call to function 'sprintf' overlap{{$}}
    sprintf(buf, buf);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:12: warning 464: buffer arguments '1' and '2' in call to function 'sprintf' overlap{{$}}
    /* Guards: memmove allows overlap; other buffers; a call may have side effects; an
       index that changes. */
    memmove(buf, buf, n);
    strcpy(buf, other);
    strcpy(buf, mark(buf));
    strcpy(table[i++], table[i]);
    sprintf(buf, "%s", other);
}

void pointees(int *pi, char *pc, int *pi2, const volatile int *cvi, float *pf, float *pf2,
              unsigned *pu, int **pp, unsigned long n)
{
    memcpy(pi, pc, n);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:4: info 857: argument 1 of type 'int *' is not compatible with argument 2 of type 'char *' in call to function 'memcpy'{{$}}
    memcpy(pi, pi2, n);
    memcpy(pi, cvi, n);
    memmove(pu, pi, n);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:4: info 857: argument 1 of type 'unsigned int *' is not compatible with argument 2 of type 'int *' in call to function 'memmove'{{$}}
    (void)memcmp(pf, pf2, n);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:17: note 9098: pointer argument 1 (of type 'float *') to function 'memcmp' does not point to a pointer type or an essentially signed, unsigned, boolean, or enum type{{$}}
// CHECK: {{^}}buffer-arguments.c:[[@LINE-2]]:21: note 9098: pointer argument 2 (of type 'float *') to function 'memcmp' does not point to a pointer type or an essentially signed, unsigned, boolean, or enum type{{$}}
    (void)memcmp(pc, pc, n);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:17: note 9098: pointer argument 1 (of type 'char *') to function 'memcmp' does not point to a pointer type or an essentially signed, unsigned, boolean, or enum type{{$}}
// CHECK: {{^}}buffer-arguments.c:[[@LINE-2]]:21: note 9098: pointer argument 2 (of type 'char *') to function 'memcmp' does not point to a pointer type or an essentially signed, unsigned, boolean, or enum type{{$}}
    (void)memcmp(pi, pu, n);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:10: info 857: argument 1 of type 'int *' is not compatible with argument 2 of type 'unsigned int *' in call to function 'memcmp'{{$}}
    (void)memcmp(pp, pp, n);
}

void fixed(int a[static 3]);
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:11: note 9043: static keyword between brackets of array declaration{{$}}
void fixed(int a[static 3]) { (void)a; }
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:11: note 9043: static keyword between brackets of array declaration{{$}}
void sized(int a[3]);

int next(void);
static int computed = next();
// CHECK: {{^}}buffer-arguments.c:[[@LINE-1]]:22: error 35: initializer has side-effects{{$}}
static int constant = 3;
/* The calls of constant builtins behind NAN, INFINITY and HUGE_VAL are folded, with no
   effect. */
static const double limits[] = { __builtin_nanf(""), -__builtin_inff(), __builtin_huge_val() };
int plain = 4;
int useAll(void) { return computed + constant + (int)limits[2]; }
