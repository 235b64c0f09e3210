// Macro arguments handed to a nested macro: a use that the nested macro only turns into a
// string with '#', or that lands in an argument a macro around it drops (a logging macro
// compiled away, variadic or not), is not evaluated, so it does not repeat a side effect
// (666). A nested macro that expands the argument where it is evaluated still counts.
// RUN: cd %S && not %tarvex -b -v -h1 '-width(0)' -w1 +e666 macro-arguments-nested.c | FileCheck --implicit-check-not=macro %s
int log_line(const char *format, ...);
#define QUOTE(s) #s
#define NOLOG(level, ...) do { } while (0)
#define NOTRACE(text) ((void)0)
#define LOG(...) log_line(__VA_ARGS__)
#define KEEP(x) (x)
#define CHECK_QUOTED(c) do { if (c) { log_line("%s", QUOTE(c)); return -1; } } while (0)
#define CHECK_SILENT(c) do { if (c) { NOLOG(3, "check %s failed", QUOTE(c)); return -1; } } while (0)
#define CHECK_DROPPED(c) do { if (c) { NOTRACE(KEEP(c)); return -1; } } while (0)
#define CHECK_NAMED(c, ...) do { if (c) { NOLOG(3, KEEP(c)); return -1; } } while (0)
#define CHECK_LOGGED(c) do { if (c) { LOG("%d", KEEP(c)); return -1; } } while (0)
#define CHECK_KEPT(c) do { if (c) { log_line("%d", KEEP(c)); return -1; } } while (0)
int next(int *p);
int quiet(int *p) {
  CHECK_QUOTED(next(p) < 0);
  CHECK_SILENT(next(p) < 0);
  CHECK_DROPPED(next(p) < 0);
  CHECK_NAMED(next(p) < 0, 1);
  return 0;
}
// The logging macro expands what it is given: the test runs twice when it fails.
int loud(int *p) {
// CHECK: macro-arguments-nested.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'CHECK_LOGGED'
  CHECK_LOGGED(next(p) < 0);
// CHECK: macro-arguments-nested.c  [[#@LINE+1]]  warning 666: expression with side effects passed to repeated parameter 1 of macro 'CHECK_KEPT'
  CHECK_KEPT(next(p) < 0);
  return 0;
}
