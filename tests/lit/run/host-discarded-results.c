// The host configuration quiets 534 for the C library functions that only hand back their
// destination; every other discarded result, the library's own included, is still reported.
// RUN: not %tarvex -b -v -h1 '-width(0)' -e2701 -e714 -e765 -e526 %hostlnt %s 2>&1 | FileCheck %s --match-full-lines --implicit-check-not=534
#include <string.h>
#include <wchar.h>
#include <stdio.h>
int status(void);
void copy(char *d, const char *s, wchar_t *w, FILE *f) {
  memcpy(d, s, 4); memmove(d, s, 4); memset(d, 0, 4);
  strcpy(d, s); strncpy(d, s, 4); strcat(d, s); strncat(d, s, 4);
  wmemset(w, L'x', 4); wcscpy(w, L"ab");
  status();
  fclose(f);
}
// CHECK: {{.*}}host-discarded-results.c  12  warning 534: ignoring return value of function 'status'
// CHECK-NEXT: {{.*}}host-discarded-results.c  7  supplemental 891: declared here
// CHECK-NEXT: {{.*}}host-discarded-results.c  13  warning 534: ignoring return value of function 'fclose'
// CHECK-NEXT: {{.*}}stdio.h  {{[0-9]+}}  supplemental 891: declared here

// Naming a function again after the configuration brings its message back.
// RUN: not %tarvex -b -v -h1 '-width(0)' -e2701 -e714 -e765 -e526 %hostlnt '+esym(534,strcpy)' %s 2>&1 | FileCheck %s --check-prefix=BACK --implicit-check-not='function {{.mem|.str|.w}}'
// BACK: {{.*}}host-discarded-results.c  10  warning 534: ignoring return value of function 'strcpy'
