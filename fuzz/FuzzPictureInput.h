// The one road every picture fuzz target takes: the host's reader, straight from memory.
#pragma once

#include "host/formats/ABitmapFileReader.h"
#include "host/model/ABitmap.h"

#include <cstdint>
#include <memory>
#include <string>

inline void readFuzzedPicture(const uint8_t* data, size_t size, ABitmapFileReader::Format format)
{
    // Small limits keep the fuzzer on the decoder's paths instead of on huge valid pictures.
    ABitmapReadLimits limits;
    limits.maxSide = 2048;
    limits.maxBytes = uint64_t(16) << 20;
    std::string error;
    std::unique_ptr<ABitmap> bitmap(ABitmapFileReader::readMemory(data, size, error, limits, format));
}
