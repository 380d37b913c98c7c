// VXPJobReader: unpacks a job file, as VXPJobWriter lays it out, into a folder: each listed file
// under its own name, copied in chunks, so memory does not follow the size of the views. A name
// that would leave the folder, a length that claims more than its stream holds, or a listed
// file missing from the job refuses the job; what was unpacked before stays for the caller to
// remove with the folder.
#pragma once

#include "status/Status.h"

#include <string>
#include <vector>

class VXPJobReader {
public:
    // Unpacks the job file at jobPath into folder (which exists); succeeds when every file
    // was written.
    gxv::Status unpack(const std::string& jobPath, const std::string& folder);
    // The names of the files unpacked, in the job's order, with '/' between folders.
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::vector<std::string> m_names;
};
