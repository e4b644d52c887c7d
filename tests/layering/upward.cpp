// Compiled against the log's own headers: a header of a layer above it (the
// settings) must not be found, so this file must fail to build.
#include "system/core/settings/GlobalPath.h"

int UpwardProbe() { return GlobalPath::frameLimit; }
