/* Gives m.c one declaration that comes from an included header. */
int from_header;
