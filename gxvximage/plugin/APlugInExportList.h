// The module's entry point: the host calls it once after loading the module and reads the
// rows until the closing row. The same pointer comes back on every call.
#pragma once

#include "host/APlugInExport.h"

#define GXV_EXPORT __attribute__((visibility("default")))

extern "C" GXV_EXPORT const APlugInExportEntry* APlugInExportGetList();
