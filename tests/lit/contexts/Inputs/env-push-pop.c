/*lint -env_push -e529 */ static void a(void){int u1;}
/*lint -env_pop */
static void b(void){int u2;}
