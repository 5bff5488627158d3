#include "clsfile.h"
