#include "low/Low.h"
#include "tests/Helper.h"
