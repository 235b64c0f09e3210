// Plain character data used as a number (9209 with its operator, 9128 when mixed with
// other data; the digit forms c - '0', '0' + d, c < '0', c > '9' are permitted), operands of
// && and || that are not primary (9240) or postfix (9131) expressions, and subscripts of
// variables declared without an array type (9264).
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e9128 +e9209 +e9240 +e9131 +e9264 operand-forms.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 9128:' --implicit-check-not=' 9209:' --implicit-check-not=' 9240:' --implicit-check-not=' 9131:' --implicit-check-not=' 9264:' %s
struct S { int arr[4]; int ok; };
int *g(void);
int fn(void);
void ops(char c, int d, int *p, int a[], int flag, int x, int y, struct S s, struct S *q, int i)
{
    char *pc;
    int r;
    r = c == 'a';
    c = 'b';
    r = c != d;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9128: plain character data mixed with non-plain-character data{{$}}
    d = c + 1;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9209: plain character data used with prohibited operator +{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:10: note 9128: plain character data mixed with non-plain-character data{{$}}
    d = c - '0';
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9209: plain character data used with prohibited operator -{{$}}
    d = d - '0';
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9209: plain character data used with prohibited operator -{{$}}
    d = '0' + 5;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:12: note 9209: plain character data used with prohibited operator +{{$}}
    d = '0' + 10;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:12: note 9209: plain character data used with prohibited operator +{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:12: note 9128: plain character data mixed with non-plain-character data{{$}}
    r = c < '0';
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9209: plain character data used with prohibited operator <{{$}}
    r = c > '9';
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9209: plain character data used with prohibited operator >{{$}}
    r = c < 48;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9209: plain character data used with prohibited operator <{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:10: note 9128: plain character data mixed with non-plain-character data{{$}}
    d = -c;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:8: note 9209: plain character data used with prohibited operator -{{$}}
    c++;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:5: note 9209: plain character data used with prohibited operator ++{{$}}
    pc = &c;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:9: note 9209: plain character data used with prohibited operator &{{$}}
    d = flag ? c : 0;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:17: note 9128: plain character data mixed with non-plain-character data{{$}}
    d = flag ? c : 'x';
    r = x && y && flag;
    r = (x > 0) && y;
    r = fn() || q->ok;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:13: note 9240: left side of logical operator '||' is not a primary expression{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:13: note 9240: right side of logical operator '||' is not a primary expression{{$}}
    r = x > 0 && y;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:14: note 9240: left side of logical operator '&&' is not a primary expression{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:14: note 9131: left side of logical operator '&&' is not a postfix expression{{$}}
    r = !x && y;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:11: note 9240: left side of logical operator '&&' is not a primary expression{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:11: note 9131: left side of logical operator '&&' is not a postfix expression{{$}}
    r = a[i] && y;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:13: note 9240: left side of logical operator '&&' is not a primary expression{{$}}
    r = 'a' && y;
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:12: note 9209: plain character data used with prohibited operator &&{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-2]]:12: note 9128: plain character data mixed with non-plain-character data{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-3]]:12: note 9240: left side of logical operator '&&' is not a primary expression{{$}}
// CHECK: {{^}}operand-forms.c:[[@LINE-4]]:12: note 9131: left side of logical operator '&&' is not a postfix expression{{$}}
    r = p[1];
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:8: note 9264: array subscript applied to variable 'p' declared with non-array type 'int *'{{$}}
    r = a[1];
    r = s.arr[1];
    r = g()[1];
    r = 2[p];
// CHECK: {{^}}operand-forms.c:[[@LINE-1]]:10: note 9264: array subscript applied to variable 'p' declared with non-array type 'int *'{{$}}
    (void)pc; (void)r;
}
