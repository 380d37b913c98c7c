// Opens arbitrary bytes as a host document with the module's classes known to the host, so
// the 3D image's record is read from hostile input: a failed open must leave the document as
// it was, and nothing may crash, hang, allocate beyond the input or write outside the
// system's temporary folder. Questions get their safe answer (no responder is installed).
#include "plugin/APlugInExportList.h"

#include "host/core/AClassRegistry.h"
#include "host/model/ADocument.h"

#include "mfc/AfxMessageLog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The folder the input is written to as a document file; removed when the run ends.
class InputFolder {
public:
    InputFolder()
        : m_path(std::filesystem::temp_directory_path() / ("gxv_fuzz_document_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~InputFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string document() const { return (m_path / "input.gxd").string(); }

private:
    std::filesystem::path m_path;
};

const InputFolder& inputFolder()
{
    static const InputFolder folder;
    return folder;
}

void registerModuleOnce()
{
    static const bool done = [] {
        std::string error;
        AClassRegistry::registerExportList(APlugInExportGetList(), error);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registerModuleOnce();
    const std::string path = inputFolder().document();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    ADocument document;
    document.openFromFile(AFilePath(path));
    // Messages shown while reading are kept by the log; a long run must not pile them up.
    AfxMessageLog::instance().clear();
    return 0;
}
