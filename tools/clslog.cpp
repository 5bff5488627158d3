#include "clslog.h"
