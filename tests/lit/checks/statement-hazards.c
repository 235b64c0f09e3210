// Gotos into blocks that do not enclose them (9041), FILE pointers dereferenced (9047),
// floating loop counters (9009) and do statements outside statement-like macros (9456).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e9041 +e9047 +e9009 +e9456 statement-hazards.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9041:' --implicit-check-not=' 9047:' --implicit-check-not=' 9009:' --implicit-check-not=' 9456:' %s

typedef struct _IO_FILE { int _flags; } FILE;
typedef FILE MYFILE;

void jumps(int x)
{
    { goto out; }  /* out of a block: fine */
out:
    goto in;
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9041: goto appears in block 1 which is not nested in block 1.2 which contains label 'in'{{$}}
    { in: ; }
    { goto sibling; }
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:6: note 9041: goto appears in block 1.3 which is not nested in block 1.4 which contains label 'sibling'{{$}}
    { sibling: ; }
    switch (x) {
    case 1:
        goto other;
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:8: note 9041: goto appears in block 1.5.1 which is not nested in block 1.5.2 which contains label 'other'{{$}}
    case 2:
    other:
        x++;
        break;
    case 3:
    case 4:
        if (x)
            goto same;  /* the labels of a chain share one clause */
        x--;
    same:
        break;
    case 5: { goto braced; }
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:14: note 9041: goto appears in block 1.5.4 which is not nested in block 1.5.5 which contains label 'braced'{{$}}
    case 6: { braced: ; }
        goto after;  /* after a braced clause: in the switch's own block */
    case 7:
        break;
    }
after:
    { { goto up; } up: ; }  /* to an enclosing block: fine */
    x = 0;
}

int files(FILE *fp, MYFILE *mine)
{
    int a = (*fp)._flags;
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:13: note 9047: FILE pointer dereferenced{{$}}
    int b = fp->_flags;
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:16: note 9047: FILE pointer dereferenced{{$}}
    int c = mine->_flags;  /* the outermost typedef is MYFILE */
    return a + b + c + (fp != 0);
}

double loops(int n, double x, double y, float f)
{
    double total = 0.0;
    int i;
    for (double d = 0.0; d < 1.0; d += 0.1)
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9009: possible use of floating point loop counter{{$}}
        total += d;
    for (i = 0; i < n; i++)
        total += i;
    while (x != y)
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9009: possible use of floating point loop counter{{$}}
        x += 1.0;
    while (x != 0)  /* an int literal on one side */
        x -= 1.0;
    do {
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9009: possible use of floating point loop counter{{$}}
// CHECK: {{^}}statement-hazards.c:[[@LINE-2]]:4: note 9456: do statement used outside of statement-like macro{{$}}
        f -= 1.0f;
    } while (f);
    return total;
}

#define STEP(v) do { (v)++; } while (0)
#define HALF_MACRO do
int macros(int v)
{
    STEP(v);
    do { v--; } while (0);
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9456: do statement used outside of statement-like macro{{$}}
    HALF_MACRO { v++; } while (0);
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9456: do statement used outside of statement-like macro{{$}}
    do { v++; } while (v < 3);
// CHECK: {{^}}statement-hazards.c:[[@LINE-1]]:4: note 9456: do statement used outside of statement-like macro{{$}}
    return v;
}

void clauses(int x)
{
    switch (x) {
    case 0:
        goto tail;  /* to a label after a braced clause: in the switch's own block */
    case 1:
        x++;
        break;
    case 2: { x--; }
    tail:
        x = 0;
        break;
    }
}
