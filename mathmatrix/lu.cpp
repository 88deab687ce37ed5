#include "mathmatrix/mathmatrix.h"
