// Overloaded post-increments whose value is unused (1757) and a rewritten comparison used
// as a statement (522).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e522 +e1757 -std=c++20 discarded.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 522:' --implicit-check-not=' 1757:' %s

struct It {
    int n;
    It operator++(int);
    It &operator++();
    It operator--(int);
    bool operator==(const It &o) const { return n == o.n; }
};

template <typename T> void bump(T t) { t++; }

void iterators(It it, It other)
{
    it++;
// CHECK: {{^}}discarded.cpp:[[@LINE-1]]:4: info 1757: discarded instance of member post-increment operator{{$}}
    ++it;
    it--;
// CHECK: {{^}}discarded.cpp:[[@LINE-1]]:4: info 1757: discarded instance of member post-decrement operator{{$}}
    It copy = it++;
    bump(it);
    it != other;
// CHECK: {{^}}discarded.cpp:[[@LINE-1]]:7: warning 522: highest operation, rewritten operator '!=', lacks side effects{{$}}
}
