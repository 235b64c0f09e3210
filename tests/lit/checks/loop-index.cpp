// A for statement's index variable modified in the loop's braced body (850).
// RUN: cd %S && not %tarvex -b -unit_check -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e850 loop-index.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 850:' %s

void byRef(int &);
void byValue(int);
void byConstRef(const int &);
void both(int &, int &);
namespace std {
template <class T> struct remove_reference { typedef T type; };
template <class T> struct remove_reference<T &> { typedef T type; };
template <class T> typename remove_reference<T>::type &&move(T &&t) noexcept;
}
void sink(int &&);

void loops(int n, int m, bool c)
{
    int i, j = 0;
    for (i = 0; i < n; i++) { i += 2; i = 1; }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:32: info 850: for statement index variable 'i' modified in body{{$}}
    for (i = 0; i < m; i++) { i++; }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:31: info 850: for statement index variable 'i' modified in body{{$}}
    for (i = 0; i < n; i++) { n--; }
    for (; n > 0; n--) { if (c) { n = 3; } }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:36: info 850: for statement index variable 'n' modified in body{{$}}
    for (i = 0; i < n; i++, j++) { i = 5; }
    for (i = 0; i < n; i++) i += 2;
    for (i = 0; i < n; ) { i++; }
    for (bool done = false; done == false; i++) { done = true; }
    for (i = 0; i < n; i++) { byValue(i); byRef(i); }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:48: info 850: for statement index variable 'i' modified in body{{$}}
    for (i = 0; i < n; i++) { both(j, i); }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:38: info 850: for statement index variable 'i' modified in body{{$}}
    for (i = 0; i < n; i++) { byValue(static_cast<int &&>(i)); sink(std::move(i)); }
    for (i = 0; i < n; i++) { auto f = [&] { i = 0; }; f(); }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:39: info 850: for statement index variable 'i' modified in body{{$}}
    for (i = 0; i < n; i++) { auto f = [=] { return i; }; f(); }
    for (i = 0, j = 0; i < n && j < m; i++, j++) { }
    for (j = 0; j < m; j++) { for (i = 0; i < n; i++) { ++(c ? i : j); } }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:56: info 850: for statement index variable 'i' modified in body{{$}}
// CHECK: {{^}}loop-index.cpp:[[@LINE-2]]:56: info 850: for statement index variable 'j' modified in body{{$}}
    // A reference to const does not modify the index; a reference to a conditional's arm does.
    for (i = 0; i < n; i++) { byConstRef(i); byConstRef(c ? i : j); }
    for (i = 0; i < n; i++) { byRef(c ? i : j); }
// CHECK: {{^}}loop-index.cpp:[[@LINE-1]]:36: info 850: for statement index variable 'i' modified in body{{$}}
}

template <typename T> void templated(T n)
{
    for (T i = 0; i < n; i++) { i += 1; }
}
