/*
 * Compiles only if the include search finds an h.h that defines FROM_INC as 7.
 */
#include <h.h>
_Static_assert(FROM_INC == 7, "h.h came from the include directory");
