// Unreferenced parameters and locals, and locals that are written but never read, at
// the default warning level; a variable that is read gives none of these.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' unused-locals.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 715:' --implicit-check-not=' 529:' --implicit-check-not=' 550:' %s

static int f(int used, int unused_param){ int never; int written = 0; written = 5; return used; } int main(void){return f(1,2);}
// CHECK: {{^}}unused-locals.c:5:27: info 715: named parameter 'unused_param' of 'non-virtual' function 'f' not subsequently referenced{{$}}
// CHECK: {{^}}unused-locals.c:5:46: warning 529: local variable 'never' declared in 'f' not subsequently referenced{{$}}
// CHECK: {{^}}unused-locals.c:5:57: warning 550: local variable 'written' declared in 'f' not subsequently accessed{{$}}

int reads(int n)
{
    int copy = n;
    int total = 0;
    total += copy;
    return total;
}

void markers(int __attribute__((unused)) ignored)
{
    int __attribute__((unused)) spare;
}

// A cleanup function is passed the variable's address where the variable goes out of
// scope: it reads the variable. The assembly reads a memory input and an operand that is
// both output and input.
void release(int *handle);
int acquire(void);
int withCleanup(void)
{
    int kept __attribute__((cleanup(release))) = acquire();
    int assigned __attribute__((cleanup(release)));
    assigned = acquire();
    return 0;
}

void barriers(void)
{
    int memory = acquire();
    int both = 0;
    __asm__ volatile("" : : "m"(memory));
    __asm__ volatile("" : "+r"(both));
}
