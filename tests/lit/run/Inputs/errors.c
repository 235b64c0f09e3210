/* Divides by a constant zero where C requires a constant initializer. */
int zero_division = 1 / 0;
