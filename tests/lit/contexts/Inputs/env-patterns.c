/*lint -env_push -esym(529,u*) */
static void a(void) { int u1; }
/*lint -env_pop */
/*lint -e999 */
static void b(void) {
  /*lint -esym(530,x) */
  int u2;
}
/*lint -env_save(S) -esym(529,u2) */ /*lint -env_restore(S) */ /*lint -e999 */
static void c(void) { int u2; }
