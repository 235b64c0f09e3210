/* Declares a function and a variable without defining either, so repeated inclusion is harmless. */
int declaredInHeader(int);
extern int variableInHeader;
