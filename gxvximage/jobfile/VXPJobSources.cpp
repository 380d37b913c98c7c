/*
 * Checks the files of a job before anything is written, in three passes. The first pass refuses
 * any source that is the job path itself. The second refuses any name that leaves the folder. The
 * third requires each file to be a plain file whose size fits in 32 bits.
 */
#include "jobfile/VXPJobSources.h"

#include "fault/FileGate.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

bool VXPJobSources::staysInsideFolder(const std::string& name)
{
    // A leading '/' or '\' roots the name outside the folder.
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')  // "C:..." names a drive, not the folder
        return false;
    std::size_t start = 0;
    // Splits on both '/' and '\'. The "<=" also visits an empty last component. For example,
    // "a/..": the first component is "a" from 0 to 1, and the second is ".." from 2 to 4, so the
    // name is refused.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        // Only a component that is exactly ".." is refused; "..a" and "a.." pass.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

gxv::Status VXPJobSources::collect(const AFilePath& folder, const AStringArray& names,
                                   const AFilePath& jobPath)
{
    m_files.clear();
    m_jobIsSource = false;

    // Looked at for every name before anything else, refused names included, so that a refusal
    // never removes a file that the caller listed and that sits at the job path.
    const std::string job = jobPath.GetFullPath().getNativePath();
    std::error_code ec;
    for (const AString& name : names) {
        if (name.IsEmpty())
            continue;
        const AFilePath asGiven(name);
        // When the paths cannot be compared, for example because no job file exists yet,
        // equivalent() yields false and the name is not taken for the job.
        if (fs::equivalent((folder + name.c_str()).getNativePath(), job, ec) ||
            (asGiven.isAbsolute() && fs::equivalent(asGiven.getNativePath(), job, ec))) {
            m_jobIsSource = true;
            return gxv::Status::failure("the job file would replace its own source \"" + name.str() + "\"");
        }
    }

    for (const AString& name : names) {
        if (!staysInsideFolder(name.str()))
            return gxv::Status::failure("the file name \"" + name.str() + "\" leaves the package folder");
        m_files.push_back({name, folder + name.c_str(), 0});
    }

    for (VXPJobSource& file : m_files) {
        struct stat info {};
        if (gxv_fault::gatedStat(file.path.getNativePath().c_str(), info) != 0)
            return gxv::Status::failure("the file \"" + file.name.str() + "\" cannot be found");
        if (!S_ISREG(info.st_mode))
            return gxv::Status::failure("\"" + file.name.str() + "\" is not a plain file");
        file.size = static_cast<std::uint64_t>(info.st_size);
        // Sizes up to 0xFFFFFFFF fit the 32-bit length field. 4 GiB, which is 0x100000000, and
        // anything larger is refused.
        if (file.size > kLargestFile)
            return gxv::Status::failure("the file \"" + file.name.str() +
                                        "\" is 4 GiB or larger, too large for a job file");
    }
    return {};
}
