// Defines one global whose name differs from m.cc's, so both can link together.
int y;
