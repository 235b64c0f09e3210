/* Compiled by the host compiler to LLVM IR: each global holds the size or the alignment
   (in units of char) that the compiler's own target description gives one scalar type. */
#define PROBE(name, type)                                                                   \
  unsigned tarvex_size_##name = sizeof(type);                                               \
  unsigned tarvex_align_##name = _Alignof(type);

PROBE(bool, _Bool)
PROBE(char, char)
PROBE(short, short)
PROBE(int, int)
PROBE(long, long)
PROBE(longlong, long long)
PROBE(float, float)
PROBE(double, double)
PROBE(longdouble, long double)
PROBE(pointer, void *)
PROBE(wchar, __WCHAR_TYPE__)
