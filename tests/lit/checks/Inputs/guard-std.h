/* A comment before the guard. */
#ifndef GUARD_STD_H
#define GUARD_STD_H
int std;
#endif
