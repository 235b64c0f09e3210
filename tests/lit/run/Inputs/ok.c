/* Defines one global with a valid constant initializer and includes nothing. */
int ok_value = 1;
