/* A small module with a few things worth a message. */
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
    return scale(21, 2) == 42 ? 0 : 1;
}
