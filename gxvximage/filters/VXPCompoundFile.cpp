#include "filters/VXPCompoundFile.h"

#include "filters/VXPJobSources.h"
#include "filters/VXPJobWriter.h"

#include "win/WinFileSystem.h"

#include <exception>
#include <string>

namespace {

thread_local std::string t_lastError;

int failed(const std::string& reason)
{
    t_lastError = reason.empty() ? "the job file could not be written" : reason;
    return 0;
}

// Removes what a failed write left at the job path. A missing file is the usual case when the
// failure came before anything was published.
void removeJobFile(const AFilePath& jobPath)
{
    _unlink(jobPath.str().c_str());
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
        if (!sources.collect(folder, names, fullPath)) {
            if (!sources.isJobFileASource())
                removeJobFile(fullPath);
            return failed(sources.errorText());
        }
        // The writer, and every storage it holds, is gone before the file is removed.
        std::string reason;
        bool written = false;
        {
            VXPJobWriter writer;
            written = writer.write(fullPath, sources.files());
            reason = writer.errorText();
        }
        if (written)
            return 1;
        removeJobFile(fullPath);
        return failed(reason);
    } catch (const std::exception& e) {
        removeJobFile(fullPath);
        return failed(std::string("the job file could not be written: ") + e.what());
    } catch (...) {
        removeJobFile(fullPath);
        return failed("the job file could not be written");
    }
}

const char* getLastVXPCompoundFileError()
{
    return t_lastError.c_str();
}
