// The picture reader tests' samples and the helpers that read host bitmaps back.
#pragma once

#include "support/BitmapPixels.h"
#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileReader.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include "host/PictureWriters.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace samples {

inline std::unique_ptr<ABitmap> readFile(const std::string& path, std::string& error,
                                         const ABitmapReadLimits& limits = {})
{
    auto read = ABitmapFileReader::read(path, limits);
    if (!read)
        error = read.reason();
    return read ? std::move(*read) : nullptr;
}

inline Bytes pixels(const ABitmap& bitmap)
{
    return bitmapPixels(&bitmap);
}

inline Bytes maskOf(const ABitmap& bitmap)
{
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(&bitmap);
    if (!transparent || !transparent->getMaskBitmap())
        return {};
    EXPECT_EQ(transparent->getMaskBitmap()->getFinalHTOBmp()->type(), BI_MASK);
    return pixels(*transparent->getMaskBitmap());
}

inline Bytes loadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void saveBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Pixels in an order that shows any swapped channel, row or column.
inline Bytes pattern(int width, int height, int samples, int seed = 0)
{
    Bytes out(size_t(width) * height * samples);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(i * 7 + i / samples * 13 + seed);
    return out;
}

// Pixels that do not compress, so half a file is half the picture.
inline Bytes noise(int width, int height, int samples)
{
    Bytes out(size_t(width) * height * samples);
    uint32_t state = 12345;
    for (uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return out;
}

// The file's samples spread to RGB (grey) or stripped of their alpha (RGBA).
inline Bytes asRgb(const Bytes& in, int samples)
{
    Bytes out;
    for (size_t i = 0; i < in.size(); i += samples)
        for (int c = 0; c < 3; ++c)
            out.push_back(in[i + (samples < 3 ? 0 : c)]);
    return out;
}

inline Bytes alphaOf(const Bytes& in, int samples)
{
    Bytes out;
    for (size_t i = samples - 1; i < in.size(); i += samples)
        out.push_back(in[i]);
    return out;
}

inline int maxDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace samples
