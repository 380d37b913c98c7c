// Seed files for a fuzz target's corpus, made by the project's own writers: when the variable
// GXV_FUZZ_SEED_DIR names a folder, each seed is written there once, so a fresh corpus starts
// from real files instead of from nothing. Also the scratch files the targets feed inputs through.
#pragma once

#include "doz/store/ViewsPackage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline void writeWholeFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline void writeFuzzSeed(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* dir = std::getenv("GXV_FUZZ_SEED_DIR");
    if (dir && *dir && !bytes.empty())
        writeWholeFile(std::string(dir) + "/seed-" + name, bytes.data(), bytes.size());
}

inline std::vector<uint8_t> readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of the target's own under the system's temporary folder, removed when it exits.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path path;
};

// A package "p" in folder with one view, every byte of it fill; returns the view file's path.
inline std::filesystem::path writeSeedPackage(const std::filesystem::path& folder, vx_doz::ImageFormat format,
                                              int width, int height, uint8_t fill)
{
    vx_doz::ViewsPackage package;
    package.Create(folder.string(), "p", format);
    package.SetSize(width, height);
    if (vx_doz::VxImage* view = package.CreateImage(nullptr)) {
        std::vector<uint8_t> row(size_t(view->GetScanlineSize()), fill);
        for (int y = 0; y < height; ++y)
            view->WriteScanline(row.data(), y);
        view->Close();
    }
    return folder / "p" / package.GetImageFileName(0);
}
