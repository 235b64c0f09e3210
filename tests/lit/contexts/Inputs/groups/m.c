// Each declaration fails when its option group is still changed (environment-groups.test).
#if __has_include(<h.h>)
typedef char include_directory_kept[-1];
#endif
#ifdef FROM_HEADER
typedef char header_kept[-1];
#endif
#ifdef FROM_D
typedef char macro_kept[-1];
#endif
typedef char size_kept[sizeof(long) == 4 ? 1 : -1];
int *restrict c99_keyword_needed;
