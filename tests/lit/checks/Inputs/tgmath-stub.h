/* Function-like macros send the math names to __tg_ stubs, keeping the argument order. */
double __tg_pow(double, double);
double __tg_frexp(double, int *);
double __tg_ldexp(double, int);
double __tg_sqrt();
double __tg_ceil(double);
#define pow(x, y) __tg_pow((x), (y))
#define frexp(x, e) __tg_frexp((x), (e))
#define ldexp(x, n) __tg_ldexp((x), (n))
#define sqrt(x) __tg_sqrt(x)
#define ceil(x) __tg_ceil(x)
/* Expands to a conditional rather than a stub call: fmax(2, 3) gives 3. */
#define fmax(x, y) ((x) > (y) ? (x) : (y))
