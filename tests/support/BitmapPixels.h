// Every pixel of a host bitmap's final raster, rows packed, for tests that compare pictures.
#pragma once

#include "host/model/ABitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Empty for no bitmap or one without pixels.
inline std::vector<uint8_t> bitmapPixels(const ABitmap* bitmap)
{
    std::vector<uint8_t> out;
    if (bitmap)
        out.resize(size_t(bitmap->getWidth()) * size_t(bitmap->getHeight()) *
                   size_t(bitmap->getBitsPerPixel() / 8));
    if (!out.empty()) {
        EXPECT_EQ(bitmap->readData(ARect(0, 0, bitmap->getWidth(), bitmap->getHeight()), out.data()), 1);
    }
    return out;
}
