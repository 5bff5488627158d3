#include "telvontools.h"
extern "C" void* TelvonCreateObject(const char*) { return nullptr; }
extern "C" void TelvonSetBoxHandler(TelvonBoxHandler) {}
