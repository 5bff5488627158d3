// The widget layer's templates, each instantiated once, so that the layer's probe links their code
// too: an upward call written in one leaves an undefined symbol here.
#include "app/ui/tooltable.h"

template void addToolTable<1>(ActionBar*, const QString&, const ToolEntry (&)[1]);
