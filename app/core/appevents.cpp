#include "app/core/appevents.h"
