// With the debug flag ^h on, the run ends with one line on standard error saying that
// timekeeping is not enabled; otherwise the timekeeper writes nothing.
// RUN: %tarvex -b -v -debug '+f^h' %s 2>%t.err >%t.out
// RUN: FileCheck --check-prefix=ON --match-full-lines %s < %t.err
// RUN: count 1 < %t.err
// RUN: count 0 < %t.out
// ON: timekeeper not enabled
// RUN: %tarvex -b -v -debug '++f^h' %s 2>&1 | FileCheck --check-prefix=ON --match-full-lines %s
// RUN: %tarvex -b -v -debug %s 2>&1 | count 0
// RUN: %tarvex -b -v -debug '+f^h' '-f^h' %s 2>&1 | count 0

int main(void) { return 0; }
