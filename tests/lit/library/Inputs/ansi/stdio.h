/* Gives LIMIT the value 2, which conflicts with the 1 that ansi.c defines first. */
#define LIMIT 2
