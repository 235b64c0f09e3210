/* Has no include guard, so each inclusion repeats this file-scope variable. */
int plain;
