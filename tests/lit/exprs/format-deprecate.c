// Conversions named by -deprecate(printf_code, ...) and -deprecate(scanf_code, ...) give
// 586 at the conversion character, with the commentary; a scan list is named "[".
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' '-e*' +e586 '-deprecate(printf_code,x,use %%d)' '-deprecate(scanf_code,"[")' '-deprecate(scanf_code,n,counts)' '-format=%%l:%%c: %%t %%n: %%m' format-deprecate.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=warning %s
int printf(const char *, ...);
int scanf(const char *, ...);
void f(int i, char *buf) {
  printf("%x %d %X", i, i, i);
  // CHECK: {{^}}[[@LINE-1]]:11: warning 586: printf_code 'x' is deprecated. use %d{{$}}
  scanf("%5[a-z]%n%5s", buf, &i, buf);
  // CHECK-NEXT: {{^}}[[@LINE-1]]:11: warning 586: scanf_code '[' is deprecated. {{$}}
  // CHECK-NEXT: {{^}}[[@LINE-2]]:17: warning 586: scanf_code 'n' is deprecated. counts{{$}}
}
