/* Defines a macro as 8, distinct from the 7 in inc/h.h. */
#define FROM_MORE 8
