/* A module whose calls of pow, sqrt and ceil are written directly: no type-generic
   macro is defined here. */
double pow(double, double);
double sqrt(double);
double ceil(double);
double direct(float f, int *ip, double _Complex z)
{
    return pow(f, 2.0) + sqrt(*ip) + ceil(z);
}
