/* Makes a C tentative definition, which becomes a zero-initialized object at end of file. */
int z;
