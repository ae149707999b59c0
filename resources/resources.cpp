// Registers the embedded resources; the kit calls it before its first look-up, which also
// keeps the linker from dropping them from a static build.
#include "resources/resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares its function in the enclosing namespace: call it from the global one.
static void InitialiseZoltResources()
{
  Q_INIT_RESOURCE(zolt_resources);
}

namespace zolt::resources {

void InitialiseResources()
{
  InitialiseZoltResources();
}

} // namespace zolt::resources
