/*
 * Makes the declaration after the include depend on the header being opened.
 */
#include "nosuch.h"
int after_fatal;
