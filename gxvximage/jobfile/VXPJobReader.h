// VXPJobReader: unpacks a job file, as VXPJobWriter lays it out, into a folder: each listed file
// under its own name, copied in chunks, so memory does not follow the size of the views. A name
// that would leave the folder, a length that claims more than its stream holds, or a listed
// file missing from the job refuses the job; what was unpacked before stays for the caller to
// remove with the folder.
#pragma once

#include <string>
#include <vector>

class VXPJobReader {
public:
    // Unpacks the job file at jobPath into folder (which exists); true when every file was
    // written.
    bool unpack(const std::string& jobPath, const std::string& folder);
    // The names of the files unpacked, in the job's order, with '/' between folders.
    const std::vector<std::string>& names() const { return m_names; }
    // Why unpack failed; empty after a success.
    const std::string& errorText() const { return m_error; }

private:
    bool fail(std::string reason);

    std::vector<std::string> m_names;
    std::string m_error;
};
