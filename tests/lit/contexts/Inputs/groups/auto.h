/* Marker that m.c tests with #ifdef to detect this header's inclusion. */
#define FROM_HEADER 1
