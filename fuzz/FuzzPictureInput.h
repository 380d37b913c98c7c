// The one road every picture fuzz target takes: the host's reader, straight from memory.
#pragma once

#include "host/formats/ABitmapFileReader.h"
#include "host/model/ABitmap.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

inline void readFuzzedPicture(const uint8_t* data, size_t size, ABitmapFileReader::Format format)
{
    // Small limits keep the fuzzer on the decoder's paths instead of on huge valid pictures.
    ABitmapReadLimits limits;
    limits.maxSide = 2048;
    limits.maxBytes = uint64_t(16) << 20;
    auto bitmap = ABitmapFileReader::readMemory(data, size, limits, format);
}

// The entry points of a picture fuzz target: at start-up the target's own writeSeeds(folder)
// fills the folder GXV_FUZZ_SEED_DIR names (made first), then every input is read as `format`.
#define GXV_PICTURE_FUZZ_TARGET(format)                                                                      \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        if (const char* folder = std::getenv("GXV_FUZZ_SEED_DIR")) {                                         \
            std::error_code ec;                                                                              \
            std::filesystem::create_directories(folder, ec);                                                 \
            writeSeeds(folder);                                                                              \
        }                                                                                                    \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                  \
    {                                                                                                        \
        readFuzzedPicture(data, size, ABitmapFileReader::Format::format);                                    \
        return 0;                                                                                            \
    }
