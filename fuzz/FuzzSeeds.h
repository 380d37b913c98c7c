// Seed files for a fuzz target's corpus, made by the project's own writers: when the variable
// GXV_FUZZ_SEED_DIR names a folder, each seed is written there once, so a fresh corpus starts
// from real files instead of from nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline void writeFuzzSeed(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* dir = std::getenv("GXV_FUZZ_SEED_DIR");
    if (!dir || !*dir || bytes.empty())
        return;
    std::ofstream out(std::string(dir) + "/seed-" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
