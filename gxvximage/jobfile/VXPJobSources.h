// VXPJobSources: the files that go into one job file, checked before anything is written. A
// name must stay inside the package folder, each file must be a readable plain file, and its
// length must fit the 32-bit length field of the job file: a file of 4 GiB or more is refused
// rather than stored under a wrong length. Checking everything first means a bad file costs
// nothing: no job file is begun for a package that cannot go into one.
#pragma once

#include "host/core/AFilePath.h"
#include "host/core/AString.h"
#include "host/core/AStringArray.h"
#include "status/Status.h"

#include <cstdint>
#include <string>
#include <vector>

struct VXPJobSource {
    AString name;    // as the caller gave it, relative to the folder
    AFilePath path;  // the folder and the name
    std::uint64_t size = 0;
};

class VXPJobSources {
public:
    // The longest file a job file can describe.
    static constexpr std::uint64_t kLargestFile = 0xFFFFFFFFu;

    // Checks every name and file for a job file at jobPath; fails when one of them cannot go
    // into it. A source that is the job file itself is refused too (writing the job would
    // replace it): see isJobFileASource.
    gxv::Status collect(const AFilePath& folder, const AStringArray& names, const AFilePath& jobPath);

    const std::vector<VXPJobSource>& files() const { return m_files; }
    // True when collect refused because the job path names one of the sources; that file must
    // then be left alone, not removed as a failed job file would be.
    bool isJobFileASource() const { return m_jobIsSource; }

    // True when name is a relative path that cannot leave the folder it is appended to: not
    // empty, no root or drive, no ".." component.
    static bool staysInsideFolder(const std::string& name);

private:
    std::vector<VXPJobSource> m_files;
    bool m_jobIsSource = false;
};
