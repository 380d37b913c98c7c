// VXPJobWriter: writes one job file, a structured-storage file that holds a list of file names
// and, for each file, a storage and stream with the file's length and bytes:
//
//   "File Names"/"File Names"   uint32 count, then each name in the archive's string form
//   "File #<i>"/"File #<i>"     uint32 length, then the bytes of file i (i from 0, decimal)
//
// Every stream is written through the host's archive. Files are copied in chunks of kChunkSize
// bytes, so memory use does not depend on their size. Progress runs from 0 to 70 percent over
// the files and then to 100; a cancel ends the write as a cancel.
//
// The writer only writes: when write fails the caller removes whatever is at the job
// path, since the storage layer may have put a partial file there when it was released.
#pragma once

#include "jobfile/VXPComRef.h"
#include "jobfile/VXPJobSources.h"

#include "host/core/AArchive.h"
#include "status/Status.h"
#include "win/StructuredStorage.h"

#include <string>
#include <vector>

class AProgressReporter;

class VXPJobWriter {
public:
    static constexpr std::size_t kChunkSize = 1024;
    // How many chunks are copied between two looks at the progress's cancel button.
    static constexpr unsigned kChunksPerCancelCheck = 1024;

    VXPJobWriter();
    ~VXPJobWriter();
    VXPJobWriter(const VXPJobWriter&) = delete;
    VXPJobWriter& operator=(const VXPJobWriter&) = delete;

    // Writes the job file at jobPath (an absolute path) from files, replacing a file already
    // there; succeeds once it is committed complete. Use a writer for one job file only.
    gxv::Status write(const AFilePath& jobPath, const std::vector<VXPJobSource>& files);

private:
    gxv::Status writeFileNames(const std::vector<VXPJobSource>& files);
    gxv::Status writeFile(int index, const VXPJobSource& file, AProgressReporter& progress);
    gxv::Status copyContents(const VXPJobSource& file, AProgressReporter& progress);
    // Creates the storage name in the root and the stream of the same name in it, and makes that
    // stream the archive's.
    gxv::Status openElement(const std::string& name, VXPComRef<IStorage>& storage);
    // Hands the stream back from the archive (flushing it) and closes it.
    gxv::Status closeElement(const std::string& name);
    gxv::Status checkArchive(const std::string& what);

    // Declared before the archive so that the archive, and the stream it holds, go first.
    VXPComRef<IStorage> m_root;
    AArchive m_archive;
};
