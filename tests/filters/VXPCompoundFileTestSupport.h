// Shared by the job file tests: a temporary package folder per test, a progress sink with
// hooks, and a reader that opens a job file with libgsf's own compound-file reader.
#pragma once

#include "support/TempFolder.h"

#include "filters/VXPCompoundFile.h"

#include "host/ARecordingProgress.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace jobtest {

namespace fs = std::filesystem;
using ::TempFolder;


// Bytes that differ from file to file and from place to place, so a misplaced chunk shows.
inline std::string pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 1024 * 7 + seed * 29) & 0xFF);
    return bytes;
}

inline std::string le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

inline AStringArray stringArray(const std::vector<std::string>& names)
{
    AStringArray array;
    for (const std::string& name : names)
        array.Add(AString(name));
    return array;
}

inline int writeJob(const TempFolder& folder, const std::vector<std::string>& names, const fs::path& job)
{
    AFilePath jobPath(job.string());
    return createVXPCompoundFile(AFilePath(folder.str()), stringArray(names), jobPath);
}

// A recording sink whose progress reports and cancel polls can act on the files mid-write.
class HookedProgress : public ARecordingProgress {
public:
    std::function<void(int percent)> onReport;
    std::function<void()> onPoll;

    void onProgress(const AString& prefix, const AString& text, int percent) override
    {
        ARecordingProgress::onProgress(prefix, text, percent);
        if (onReport)
            onReport(percent);
    }
    bool isCancelRequested() override
    {
        if (onPoll)
            onPoll();
        return ARecordingProgress::isCancelRequested();
    }
};

struct GObjectUnref {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using InfilePtr = std::unique_ptr<GsfInfile, GObjectUnref>;
using InputPtr = std::unique_ptr<GsfInput, GObjectUnref>;

// A job file opened with libgsf's reader.
class JobReader {
public:
    explicit JobReader(const fs::path& path)
    {
        gsf_init();
        GError* error = nullptr;
        InputPtr input(gsf_input_stdio_new(path.c_str(), &error));
        g_clear_error(&error);
        if (input)
            m_root.reset(gsf_infile_msole_new(input.get(), &error));
        g_clear_error(&error);
    }
    bool isOpen() const { return m_root != nullptr; }

    // Names of the children of the root, in the reader's order.
    std::vector<std::string> rootNames() const { return childNames(m_root.get()); }

    // Names of the children of the storage called name in the root; nothing when it is no storage.
    std::optional<std::vector<std::string>> storageNames(const std::string& name) const
    {
        InfilePtr storage = openStorage(name);
        if (!storage)
            return std::nullopt;
        return childNames(storage.get());
    }

    // The bytes of stream inside storage (both in the root); nothing when it is not there.
    std::optional<std::string> stream(const std::string& storage, const std::string& stream) const
    {
        InfilePtr parent = openStorage(storage);
        if (!parent)
            return std::nullopt;
        InputPtr input(gsf_infile_child_by_name(parent.get(), stream.c_str()));
        if (!input || isStorage(input.get()))
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(gsf_input_size(input.get())), '\0');
        if (!bytes.empty() &&
            !gsf_input_read(input.get(), bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
            return std::nullopt;
        return bytes;
    }

private:
    InfilePtr openStorage(const std::string& name) const
    {
        if (!m_root)
            return nullptr;
        GsfInput* child = gsf_infile_child_by_name(m_root.get(), name.c_str());
        if (child && !isStorage(child)) {
            g_object_unref(child);
            return nullptr;
        }
        return InfilePtr(child ? GSF_INFILE(child) : nullptr);
    }
    // The reader makes streams infiles too; only a storage has a list of children.
    static bool isStorage(GsfInput* input)
    {
        return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
    }
    static std::vector<std::string> childNames(GsfInfile* infile)
    {
        std::vector<std::string> names;
        if (!infile)
            return names;
        const int count = gsf_infile_num_children(infile);
        for (int i = 0; i < count; ++i)
            names.push_back(gsf_infile_name_by_index(infile, i));
        return names;
    }

    InfilePtr m_root;
};

}  // namespace jobtest
