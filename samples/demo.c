/* A small module with a few things worth a message. */
#include <stdio.h>

static int scale(int value, int unused_factor)
{
    int never;
    int written = 0;
    written = 5;
    return value * 2;
}

static void helper(void) {}

int main(void)
{
    printf("%d\n", scale(21, 2));
    return 0;
}
