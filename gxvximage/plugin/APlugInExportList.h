// The module's entry point: the host calls it once after loading the module and reads the
// rows until the closing row. The same pointer comes back on every call.
#pragma once

#include "base/VxExport.h"

#include "host/core/APlugInExport.h"

extern "C" GXV_EXPORT const APlugInExportEntry* APlugInExportGetList();
