    g();
    /*lint -e534 */
    g();
