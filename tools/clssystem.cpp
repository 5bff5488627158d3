#include "clssystem.h"
