/* Static locals in functions of differing linkage: counter keeps its count between calls, giving
   1, then 2. */
static inline int counter(void) { static int calls; return ++calls; }
inline int visible(void) { static const int limit = 3; return limit; }
static int plain(void) { static int n; return n; }
static inline int tls(void) { static _Thread_local int t; return t; }
