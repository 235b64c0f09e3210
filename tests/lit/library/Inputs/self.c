/* Both conflicting definitions of LIMIT sit in one source, with no header involved. */
#define LIMIT 1
#define LIMIT 2
