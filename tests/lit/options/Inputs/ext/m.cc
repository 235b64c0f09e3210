// Defines one C++ global, zero-initialized because it has no initializer.
int x;
