/*lint -format=%99999999999999999999n| */
int f(int a) { return (a + 1; }
