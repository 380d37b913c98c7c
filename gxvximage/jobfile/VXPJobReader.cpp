/*
 * Unpacks a job file that libgsf opens as a compound file. The "File Names" element is read first
 * through the host archive: a 32-bit count, then the names. Each name has backslashes turned into
 * '/' and must stay inside the folder. Then the stream "File #i" is copied to folder/name for each
 * index i, in list order. One chunk buffer serves every file. The names are recorded in m_names
 * only as each file is finished.
 */
#include "jobfile/VXPJobReader.h"

#include "jobfile/VXPJobSources.h"
#include "jobfile/VXPJobWriter.h"

#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Lets every gsf object go through g_object_unref when its pointer leaves scope, so each early
// return releases what was opened.
struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GsfPtr = std::unique_ptr<T, Unref>;

// The stream of the same name inside the storage name of root, as the writer makes each element.
GsfPtr<GsfInput> element(GsfInfile* root, const std::string& name)
{
    // Null when the storage is absent or is not a storage; the caller reports that as a missing
    // element.
    GsfPtr<GsfInput> storage(gsf_infile_child_by_name(root, name.c_str()));
    if (!storage || !GSF_IS_INFILE(storage.get()))
        return nullptr;
    return GsfPtr<GsfInput>(gsf_infile_child_by_name(GSF_INFILE(storage.get()), name.c_str()));
}

// The names the job lists, with '/' between folders; a name that leaves the folder refuses
// the job.
gxv::Status readNames(GsfInfile* root, std::vector<std::string>& names)
{
    GsfPtr<GsfInput> list = element(root, "File Names");
    const gsf_off_t listSize = list ? gsf_input_size(list.get()) : -1;
    // A missing list gives a size of -1 and so no bytes. An empty list stream is not read at all.
    std::vector<uint8_t> listBytes(size_t(std::max<gsf_off_t>(0, listSize)));
    if (!list || (!listBytes.empty() && !gsf_input_read(list.get(), listBytes.size(), listBytes.data())))
        return gxv::Status::failure("the job file has no list of its files");
    AByteStream listStream(std::move(listBytes));
    AArchive archive(listStream, AArchive::load);
    uint32_t count = 0;
    archive >> count;
    // Stops as soon as the archive fails, so a count larger than the bytes behind it reads nothing
    // further. The check after the loop reports it.
    for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
        AString name;
        archive >> name;
        std::string text = name.str();
        // Backslashes are turned into '/' here, so later paths and names() use '/' between
        // folders.
        std::replace(text.begin(), text.end(), '\\', '/');
        if (!VXPJobSources::staysInsideFolder(text))
            return gxv::Status::failure("the job file names a file \"" + text + "\" that leaves its folder");
        names.push_back(text);
    }
    if (archive.isFailed())
        return gxv::Status::failure("the job file's list of files is cut short");
    return {};
}

// Copies file `index` of the job, listed as `name`, to folder/name through `chunk`.
gxv::Status unpackFile(GsfInfile* root, size_t index, const std::string& name, const fs::path& folder,
                       std::vector<uint8_t>& chunk)
{
    GsfPtr<GsfInput> stream = element(root, "File #" + std::to_string(index));
    uint8_t length[4];
    if (!stream || !gsf_input_read(stream.get(), sizeof length, length))
        return gxv::Status::failure("the job file lacks the file \"" + name + "\"");
    // The first 4 bytes are the length, least significant byte first. For example, bytes 10 27 00
    // 00 give 0x2710, which is 10000.
    uint64_t left = uint64_t(length[0]) | uint64_t(length[1]) << 8 | uint64_t(length[2]) << 16 |
                    uint64_t(length[3]) << 24;
    // Checked before the target is created, so a length that claims more than the stream holds
    // leaves no file behind.
    if (gsf_off_t(left) > gsf_input_remaining(stream.get()))
        return gxv::Status::failure("the file \"" + name + "\" is cut short in the job file");
    const fs::path target = folder / name;
    std::error_code ec;
    // Any error is ignored here. A folder that cannot be made leaves the ofstream closed, and that
    // is reported below as a file that cannot be written.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    while (out && left > 0) {
        const size_t want = size_t(std::min<uint64_t>(left, chunk.size()));
        if (!gsf_input_read(stream.get(), want, chunk.data()))
            return gxv::Status::failure("the file \"" + name + "\" cannot be read from the job file");
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(want));
        left -= want;
    }
    // Closing flushes the stream, so a failed write shows up in the check that follows.
    out.close();
    if (!out)
        return gxv::Status::failure("the file \"" + target.string() + "\" cannot be written");
    return {};
}

}  // namespace

gxv::Status VXPJobReader::unpack(const std::string& jobPath, const std::string& folder)
{
    m_names.clear();
    gsf_init();
    GError* error = nullptr;
    GsfPtr<GsfInput> input(gsf_input_stdio_new(jobPath.c_str(), &error));
    GsfPtr<GsfInfile> root(input ? gsf_infile_msole_new(input.get(), &error) : nullptr);
    // The message is copied out before g_clear_error frees it.
    const std::string why = error ? std::string(": ") + error->message : std::string();
    g_clear_error(&error);
    if (!root)
        return gxv::Status::failure("\"" + jobPath + "\" is not a job file" + why);

    std::vector<std::string> names;
    if (gxv::Status listed = readNames(root.get(), names); !listed)
        return listed;
    // kChunkSize * 64 bytes, used again for every file.
    std::vector<uint8_t> chunk(VXPJobWriter::kChunkSize * 64);
    for (size_t i = 0; i < names.size(); ++i) {
        if (gxv::Status unpacked = unpackFile(root.get(), i, names[i], folder, chunk); !unpacked)
            return unpacked;
        // Only a file written completely is recorded, so after a failure names() lists the files
        // already unpacked.
        m_names.push_back(names[i]);
    }
    return {};
}
