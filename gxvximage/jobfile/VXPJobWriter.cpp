#include "jobfile/VXPJobWriter.h"

#include "jobfile/VXPStorageStream.h"
#include "jobfile/VXPWideText.h"
#include "base/VxStringIds.h"

#include "host/core/AFile.h"
#include "win/WinLastError.h"
#include "host/progress/AProgressReporter.h"

#include <cstdio>

namespace {

constexpr DWORD kStorageMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012
// The host's mode value for a stream that the archive creates for writing.
constexpr unsigned kArchiveStreamMode = 0x103;
constexpr unsigned kArchiveMode = AArchive::store | AArchive::bNoFlushOnDelete | AArchive::bNoByteSwap;

// The percentage shown before file index of count is copied; the files share 0 to 70.
int percentBeforeFile(int index, int count)
{
    return static_cast<int>(static_cast<long long>(index) * 70 / count);
}

// The storage's code, with the system's own words when the failure came from the system.
std::string hresultText(const std::string& what, HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    const std::string words = GetLastErrorText();
    return what + " failed: " + (words.empty() ? "" : words + " ") + "(" + code + ")";
}

}  // namespace

VXPJobWriter::VXPJobWriter() : m_archive(kArchiveMode, AArchive::s_nCurrentVersion) {}

VXPJobWriter::~VXPJobWriter()
{
    // A write that did not end in success leaves the root open: abandoning it keeps an older
    // job file at the path whole, where releasing it would put the unfinished job there.
    if (m_root)
        m_root->Revert();
}

gxv::Status VXPJobWriter::write(const AFilePath& jobPath, const std::vector<VXPJobSource>& files)
{
    SetLastError(ERROR_SUCCESS);
    // The storage takes its path as UTF-16: bytes that are no UTF-8 would name another file.
    if (!jobPath.IsEmpty() &&
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, jobPath.c_str(), -1, nullptr, 0) == 0)
        return gxv::Status::failure(
            "the job path \"" + jobPath.str() +
            "\" is not valid UTF-8 text, which the job file's storage needs for its name");
    const std::wstring widePath = vxpWideText(jobPath.str());
    if (widePath.empty())
        return gxv::Status::failure("the job path \"" + jobPath.str() + "\" cannot be used");
    if (HRESULT hr = StgCreateDocfile(widePath.c_str(), kStorageMode, 0, m_root.put()); FAILED(hr))
        return gxv::Status::failure(hresultText("creating the job file \"" + jobPath.str() + "\"", hr));

    if (gxv::Status written = writeFileNames(files); !written)
        return written;

    AProgressReporter progress(0, 1, 0u);
    progress.beginProgress();
    const AString text = AString::loadString(vxres::kGeneratingJobFile);
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        progress.setProgress(text, percentBeforeFile(i, count));
        if (progress.checkCancel())
            return gxv::Status::cancelled();
        if (gxv::Status written = writeFile(i, files[static_cast<std::size_t>(i)], progress); !written)
            return written;
    }

    if (HRESULT hr = m_root->Commit(STGC_ONLYIFCURRENT); FAILED(hr))
        return gxv::Status::failure(hresultText("finishing the job file", hr));
    progress.setProgress(text, 100);
    if (!m_archive.close())
        return checkArchive("closing the archive");
    progress.endProgress();
    m_root.reset();
    return {};
}

gxv::Status VXPJobWriter::writeFileNames(const std::vector<VXPJobSource>& files)
{
    const std::string name = "File Names";
    VXPComRef<IStorage> storage;
    if (gxv::Status opened = openElement(name, storage); !opened)
        return opened;
    m_archive << static_cast<uint32_t>(files.size());
    for (const VXPJobSource& file : files)
        m_archive << file.name;
    if (gxv::Status written = checkArchive("writing the file names"); !written)
        return written;
    return closeElement(name);
}

gxv::Status VXPJobWriter::writeFile(int index, const VXPJobSource& file, AProgressReporter& progress)
{
    const std::string name = "File #" + std::to_string(index);
    VXPComRef<IStorage> storage;
    if (gxv::Status opened = openElement(name, storage); !opened)
        return opened;
    if (gxv::Status copied = copyContents(file, progress); !copied)
        return copied;
    return closeElement(name);
}

gxv::Status VXPJobWriter::copyContents(const VXPJobSource& file, AProgressReporter& progress)
{
    AFile source;
    if (!source.Open(file.path, AFile::kRead))
        return gxv::Status::failure("the file \"" + file.name.str() + "\" cannot be opened");
    // The length stored is the one checked before the job began; a file that changed since then
    // would make the job file describe neither its old nor its new state.
    if (source.GetLength() != file.size)
        return gxv::Status::failure("the file \"" + file.name.str() +
                                    "\" changed while the job file was written");

    m_archive << static_cast<uint32_t>(file.size);
    unsigned char chunk[kChunkSize];
    std::uint64_t remaining = file.size;
    unsigned chunks = 0;
    while (remaining > 0) {
        const std::size_t want = remaining < kChunkSize ? static_cast<std::size_t>(remaining) : kChunkSize;
        if (source.Read(chunk, want) != want)
            return gxv::Status::failure("the file \"" + file.name.str() + "\" could not be read to its end");
        m_archive.writeBytes(chunk, want);
        if (gxv::Status written = checkArchive("writing the file \"" + file.name.str() + "\""); !written)
            return written;
        remaining -= want;
        if (++chunks % kChunksPerCancelCheck == 0 && progress.checkCancel())
            return gxv::Status::cancelled();
    }
    return checkArchive("writing the file \"" + file.name.str() + "\"");
}

gxv::Status VXPJobWriter::openElement(const std::string& name, VXPComRef<IStorage>& storage)
{
    const std::wstring wide = vxpWideText(name);
    if (HRESULT hr = m_root->CreateStorage(wide.c_str(), kStorageMode, 0, 0, storage.put()); FAILED(hr))
        return gxv::Status::failure(hresultText("creating the storage \"" + name + "\"", hr));
    if (!m_archive.createStream(VXPStorageStream::factoryIn(storage.get()), name.c_str(), kArchiveStreamMode))
        return checkArchive("creating the stream \"" + name + "\"");
    return {};
}

gxv::Status VXPJobWriter::closeElement(const std::string& name)
{
    std::unique_ptr<AArchiveStream> stream = m_archive.detachStream();
    stream.reset();
    return checkArchive("writing the stream \"" + name + "\"");
}

gxv::Status VXPJobWriter::checkArchive(const std::string& what)
{
    if (m_archive.good())
        return {};
    return gxv::Status::failure(what + ": " + m_archive.lastError().str());
}
