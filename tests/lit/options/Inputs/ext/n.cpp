// Defines one global; in C++ this is a full definition, so repeating it is an error.
int w;
