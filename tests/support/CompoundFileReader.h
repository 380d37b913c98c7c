// Compound files read with libgsf's own reader, so a file the storage calls write is checked by
// an implementation that shares nothing with them: child names of storages, bytes of streams.
#pragma once

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CompoundFileReader {
public:
    explicit CompoundFileReader(const std::filesystem::path& path)
    {
        gsf_init();
        Ptr<GsfInput> input(gsf_input_stdio_new(path.c_str(), nullptr));
        if (input)
            m_root.reset(gsf_infile_msole_new(input.get(), nullptr));
    }
    bool isOpen() const { return m_root != nullptr; }

    // The sorted child names of the storage at path (the root for none); empty when there is none.
    std::vector<std::string> names(const std::vector<std::string>& path = {}) const
    {
        std::vector<std::string> names;
        Ptr<GsfInput> storage = open(path);
        if (!isStorage(storage.get()))
            return names;
        GsfInfile* infile = GSF_INFILE(storage.get());
        for (int i = 0; i < gsf_infile_num_children(infile); ++i)
            names.push_back(gsf_infile_name_by_index(infile, i));
        std::sort(names.begin(), names.end());
        return names;
    }

    // The bytes of the stream at path; nothing when there is no stream there.
    std::optional<std::string> stream(const std::vector<std::string>& path) const
    {
        Ptr<GsfInput> input = open(path);
        if (!input || isStorage(input.get()))
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(gsf_input_size(input.get())), '\0');
        if (!bytes.empty() &&
            !gsf_input_read(input.get(), bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
            return std::nullopt;
        return bytes;
    }

private:
    struct Unref {
        void operator()(void* object) const { g_object_unref(object); }
    };
    template <class T>
    using Ptr = std::unique_ptr<T, Unref>;

    // The reader makes streams infiles too; only a storage has a list of children.
    static bool isStorage(GsfInput* input)
    {
        return input && GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
    }
    Ptr<GsfInput> open(const std::vector<std::string>& path) const
    {
        if (!m_root)
            return nullptr;
        Ptr<GsfInput> current(GSF_INPUT(g_object_ref(m_root.get())));
        for (const std::string& name : path) {
            if (!isStorage(current.get()))
                return nullptr;
            current.reset(gsf_infile_child_by_name(GSF_INFILE(current.get()), name.c_str()));
        }
        return current;
    }

    Ptr<GsfInfile> m_root;
};
