#include "jobfile/VXPCompoundFile.h"

#include "jobfile/VXPJobSources.h"
#include "jobfile/VXPJobWriter.h"
#include "status/Status.h"

#include <exception>
#include <string>

namespace {

thread_local std::string t_lastError;

int failed(const std::string& reason)
{
    t_lastError = reason.empty() ? "the job file could not be written" : reason;
    return 0;
}

}  // namespace

int createVXPCompoundFile(const AFilePath& folder, const AStringArray& names, AFilePath& jobPath)
{
    t_lastError.clear();
    const AFilePath fullPath = jobPath.GetFullPath();
    if (fullPath.IsEmpty())
        return failed("no job path was given");

    try {
        VXPJobSources sources;
        // A failed write never touches the job path: the file is written beside it and renamed
        // into place only when complete, so an older job file there stays whole.
        if (const gxv::Status collected = sources.collect(folder, names, fullPath); !collected)
            return failed(collected.reason());
        gxv::Status written;
        {
            VXPJobWriter writer;
            written = writer.write(fullPath, sources.files());
        }
        if (written)
            return 1;
        return failed(written.reason());
    } catch (...) {
        return failed("the job file could not be written: " + gxv::currentExceptionReason());
    }
}

const char* getLastVXPCompoundFileError()
{
    return t_lastError.c_str();
}
