/* The program exits with status 1, because f hands back its first argument. */
static int f(int a, int b) { int n; return a; }
int main(void) { return f(1, 2); }
static void g(void) {}
