/*
 * Guards with the defined operator instead of #ifndef; a second inclusion adds nothing.
 */
#if !defined(GUARD_ALT_H)
#define GUARD_ALT_H
int alt;
#endif
