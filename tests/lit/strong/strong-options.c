// Bad arguments of the strong-type options: each reports and processing goes on.
// RUN: cd %S && not %tarvex -b -v -h1 -e686 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' '-strong(AQ,Meters)' '-strong(A,X=Y/Y)' '-parent(P,P)' '-strong(Jna,N)' '-strong(A,A B)' '-strong(A,A*)' '-index(x,I,T)' '+misra_interpret(C2012,x)' strong-options.c 2>&1 | FileCheck --strict-whitespace %s
// CHECK: {{^}}:0:0: error 72: bad option 'AQ': 'Q' is not a valid strong flag{{$}}
// CHECK: {{^}}:0:0: warning 463: could not parse 'Y/Y' as a strong type: result is dimensionless{{$}}
// CHECK: {{^}}:0:0: error 138: cannot create recursive relationship between 'P' and 'P'{{$}}
// CHECK: {{^}}:0:0: error 72: bad option 'Jna': a strong type cannot have multiple dimensionalities; choose one of 'na' for your 'J' flag{{$}}
// CHECK: {{^}}:0:0: warning 463: could not parse 'A B' as a strong type: consecutive names with no intervening operator{{$}}
// CHECK: {{^}}:0:0: warning 463: could not parse 'A*' as a strong type: missing operand for operator *{{$}}
// CHECK: {{^}}:0:0: error 72: bad option 'x': 'x' is not a valid strong index flag{{$}}
// CHECK: {{^}}:0:0: error 72: bad option '+misra_interpret': invalid MISRA version{{$}}

int x;
