/* Declares without defining, so specialize needs a body elsewhere before it can be instantiated. */
int declaredInHeader(int);
extern int variableInHeader;
template <class T> void specialize(T);
