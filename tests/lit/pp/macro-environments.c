// A macro option given in a lint comment between -env_push and -env_pop is withdrawn at
// the pop; -env_restore brings back the macros of the saved environment. Definitions
// written in the source stay. A failing _Static_assert or #error prints an error.
// RUN: cd %S && %tarvex -b -v -h1 '-width(0)' -w1 macro-environments.c 2>&1 | count 0
//lint -env_push
//lint -dX=1
int a[X];
//lint -env_pop
#ifdef X
#error X
#endif

#define Y 1
//lint -env_push
//lint -dY=2
#define Z 3
_Static_assert(Y == 2, "the option's definition is in force");
//lint -env_pop
_Static_assert(Y == 1, "the source's definition comes back");
_Static_assert(Z == 3, "a definition of the source stays");

//lint -env_push
//lint -dW=1
#define W 2
//lint -env_pop
_Static_assert(W == 2, "a later definition of the source survives the pop");

//lint -dS=1
//lint -env_save(one)
//lint -dS=2
_Static_assert(S == 2, "");
//lint -env_restore(one)
_Static_assert(S == 1, "the saved environment's definition comes back");

#define U 1
//lint -env_push
//lint -uU
//lint -env_pop
_Static_assert(U == 1, "an undefinition is withdrawn too");
