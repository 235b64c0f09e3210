// The same host configuration serves C++ modules: the C++ macros of the standard in force,
// and C and C++ modules side by side in one run.
// RUN: %tarvex -e537 -e451 -b -v -h1 '-width(0)' %hostlnt %s 2>&1 | count 0
// RUN: %tarvex -e537 -e451 -b -v -h1 '-width(0)' -std=c++11 %hostlnt %s 2>&1 | count 0
// RUN: %tarvex -e537 -e451 -b -v -h1 '-width(0)' -std=c++20 %hostlnt %s 2>&1 | count 0
// RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' -max_threads=1 %hostlnt %S/host-config.c %s %S/host-config.c 2>&1 | count 0
static_assert(sizeof(long) == 8 && sizeof(void *) == 8 && alignof(long double) == 16, "");
static_assert(sizeof(wchar_t) == 4 && sizeof(__SIZE_TYPE__) == 8, "");
static_assert(1.0L + 5e-20L == 1.0L && 1.0L + 2e-19L != 1.0L, "long double is x87 extended");
#if !defined(__GNUG__) || !defined(__cpp_rtti) || !defined(__x86_64__) || !defined(_GNU_SOURCE)
#error C++ modules see the compiler's C++ macros
#endif
#if defined(__STDC_VERSION__) || defined(__GNUC_STDC_INLINE__)
#error C++ modules see no C-only macros
#endif
#if __cplusplus >= 202002L
#if !defined(__cpp_concepts) || !defined(__cpp_consteval)
#error C++20 modules see the C++20 feature-test macros
#endif
#elif __cplusplus >= 201703L
#if defined(__cpp_concepts) || !defined(__cpp_if_constexpr)
#error C++17 modules see the C++17 feature-test macros
#endif
#elif __cplusplus >= 201103L
#if defined(__cpp_if_constexpr) || !defined(__cpp_constexpr) || __cpp_constexpr != 200704L
#error C++11 modules see the C++11 feature-test macros
#endif
#endif
int main() { return 0; }
