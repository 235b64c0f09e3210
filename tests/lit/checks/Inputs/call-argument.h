#if LIMIT
#endif
