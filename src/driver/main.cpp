#include "driver/Run.h"

int main(int argc, char **argv) { tarvex::runLint(argc, argv); }
