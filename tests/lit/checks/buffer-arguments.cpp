// In C++ neither memcmp's pointees (9098) nor the initializers of statics (35) are judged;
// the buffer checks are.
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e464 +e9098 +e35 buffer-arguments.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 464:' --implicit-check-not=' 9098:' --implicit-check-not=' 35:' %s
extern "C" char *strcpy(char *, const char *);
extern "C" int memcmp(const void *, const void *, unsigned long);

int next();
static int computed = next();
int compare(float *a, float *b, char *c) {
    strcpy(c, c);
// CHECK: {{^}}buffer-arguments.cpp:[[@LINE-1]]:11: warning 464: buffer arguments '1' and '2' in call to function 'strcpy' overlap{{$}}
    return memcmp(a, b, 4) + computed;
}
