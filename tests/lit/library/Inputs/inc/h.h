/* Redefines LIMIT when the including source has already set it to 1. */
#define LIMIT 2
