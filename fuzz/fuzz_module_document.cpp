// Opens arbitrary bytes as a host document with the module's classes known to the host, so
// the 3D image's record is read from hostile input: a failed open must leave the document as
// it was, and nothing may crash, hang, allocate beyond the input or write outside the
// system's temporary folder. Questions get their safe answer (no responder is installed).
#include "plugin/APlugInExportList.h"
#include "FuzzSeeds.h"

#include "host/core/AClassRegistry.h"
#include "host/model/ADocument.h"

#include "mfc/AfxMessageLog.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The module's classes are registered once, with the folder the input goes through.
    static const ScratchFolder folder = [] {
        std::string error;
        AClassRegistry::registerExportList(APlugInExportGetList(), error);
        return ScratchFolder("gxv_fuzz_document");
    }();
    const std::string path = (folder.path / "input.gxd").string();
    writeWholeFile(path, data, size);
    ADocument document;
    document.openFromFile(AFilePath(path));
    // Messages shown while reading are kept by the log; a long run must not pile them up.
    AfxMessageLog::instance().clear();
    return 0;
}
