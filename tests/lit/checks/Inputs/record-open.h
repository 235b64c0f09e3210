struct Split {
  int first;
#include "record-close.h"
