/* A small module with a few things worth a message, over the C library's headers. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double scale(double value, int unused_factor)
{
    int never;
    int written = 0;
    written = 5;
    return value * sqrt(4.0);
}

static void helper(void) {}

int main(void)
{
    char *name = malloc(8);
    if (name == NULL)
        return EXIT_FAILURE;
    (void)strcpy(name, "demo");
    (void)printf("%s: %.1f\n", name, scale(21.0, 2));
    free(name);
    return EXIT_SUCCESS;
}
