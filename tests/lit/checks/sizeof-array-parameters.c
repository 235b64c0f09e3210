// sizeof applied to a parameter written as an array yields the size of a pointer (682
// for a sized array, 882 for one without size), with a note at the parameter.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e682 +e882 sizeof-array-parameters.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 682:' --implicit-check-not=' 882:' --implicit-check-not=' 891:' %s

unsigned long sized(int a[10], int b[], int *c, int n)
{
    int local[4];
    unsigned long s = sizeof a;
// CHECK: {{^}}sizeof-array-parameters.c:[[@LINE-1]]:29: warning 682: sizeof applied to parameter 'a' of function 'sized' whose type is a sized array will yield size of 'int *' instead of 'int[10]'{{$}}
// CHECK: {{^}}sizeof-array-parameters.c:[[@LINE-5]]:24: supplemental 891: declared here{{$}}
    s += sizeof (b);
// CHECK: {{^}}sizeof-array-parameters.c:[[@LINE-1]]:17: info 882: sizeof applied to parameter 'b' of function 'sized' declared an incomplete array type 'int[]'{{$}}
// CHECK: {{^}}sizeof-array-parameters.c:[[@LINE-8]]:35: supplemental 891: declared here{{$}}
    s += sizeof c + sizeof local + sizeof n + sizeof a[0];
    return s;
}
