// createVXPCompoundFile: gathers the files of one views package into a single job file, a
// structured-storage file that can be handed on as one piece (the layout is in VXPJobWriter.h).
// Exported under its plain name for the host and other modules.
#pragma once

#include "base/VxExport.h"

#include "host/core/AFilePath.h"
#include "host/core/AStringArray.h"

// Writes the job file at jobPath from the files names, given relative to folder, in that order.
// Returns 1 when the job file was written completely, 0 when anything failed or the progress
// was cancelled; after a failure whatever was at jobPath before (an older job file) is still
// there, unchanged: the new file replaces it by one rename. Refused without writing anything:
// a name that leaves the folder, a file that is missing or not a plain file, a file of 4 GiB or
// more, and a job path that is one of the files (which is then left as it is). The source files
// are only read. Shows no message: the caller reports the failure.
extern "C" GXV_EXPORT int createVXPCompoundFile(const AFilePath& folder, const AStringArray& names,
                                                AFilePath& jobPath);

// Why the last createVXPCompoundFile call on this thread failed, for logs and command-line
// hosts; empty after a success.
GXV_EXPORT const char* getLastVXPCompoundFileError();
