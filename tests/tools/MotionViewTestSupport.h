// Shared ground of the Create Motion View tests: a document with an active view, bitmaps with
// a pattern that tells pictures, rows, columns and channels apart, a scripted user, a progress
// sink, and a temporary folder of their own that the 3D images' working copies go to.
#pragma once

#include "support/DocumentTest.h"
#include "support/TempFolder.h"

#include "tools/AMotionViewCreateTool.h"

#include "host/ABitmap.h"
#include "host/ADatabase.h"
#include "host/ADocView.h"
#include "host/ADocument.h"
#include "host/AProgressSink.h"
#include "host/ARecordingProgress.h"
#include "host/ATransparentBitmap.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CResponder.h"
#include "mfc/CScriptedResponder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace motiontest {

namespace fs = std::filesystem;
using ::PrivateTempFolder;

inline constexpr UINT kSettingsDialog = 10511;
inline constexpr UINT kResizeDialog = 10513;
inline constexpr const char* kFailed = "Failed to create views package.";


inline uint8_t patternByte(int seed, int x, int y, int c)
{
    return uint8_t(seed * 61 + y * 7 + x * 3 + c * 101);
}

inline void fillPattern(ABitmap& bitmap, int width, int height, int seed, double dpi)
{
    ASSERT_TRUE(bitmap.createBitmap(width, height, dpi, dpi, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = patternByte(seed, x, y, c);
        ASSERT_TRUE(bitmap.writeData(ARect(0, y, width, y + 1), row.data(), -1));
    }
}

// The pixels fillPattern gives, rows packed.
inline std::vector<uint8_t> pattern(int width, int height, int seed)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(patternByte(seed, x, y, c));
    return out;
}

// An 8-bit mask of width x height holding value everywhere.
inline ABitmap* makeMask(int width, int height, uint8_t value, double dpi)
{
    auto* mask = new ABitmap();
    EXPECT_TRUE(mask->createBitmap(width, height, dpi, dpi, 8, 1, BI_MASK, 0, nullptr));
    std::vector<uint8_t> row(size_t(width), value);
    for (int y = 0; y < height; ++y)
        mask->writeData(ARect(0, y, width, y + 1), row.data(), -1);
    return mask;
}

// Every pixel of bitmap's final raster, rows packed.
inline std::vector<uint8_t> pixelsOf(const ABitmap& bitmap)
{
    const size_t bytes = size_t(bitmap.getBitsPerPixel() / 8);
    std::vector<uint8_t> out(size_t(bitmap.getWidth()) * bitmap.getHeight() * bytes);
    EXPECT_TRUE(bitmap.readData(ARect(0, 0, bitmap.getWidth(), bitmap.getHeight()), out.data()));
    return out;
}

class MotionViewTest : public DocumentTest {
protected:
    // A bitmap with the pattern of seed, put into the document (no undo step) and selected.
    template <class T = ABitmap>
    T* addBitmap(int width, int height, int seed, double dpi = 20.0, AFPoint at = {})
    {
        auto* bitmap = new T();
        fillPattern(*bitmap, width, height, seed, dpi);
        bitmap->setMatrix(AQuickMatrix::translation(at.x, at.y));
        EXPECT_TRUE(db().insertChild(bitmap));
        selection().addSelection(bitmap, 0, 0);
        return bitmap;
    }

    // The settings dialog answered with OK and the given name.
    void acceptSettings(const std::string& name = "Waves")
    {
        user.addDialog(kSettingsDialog, DialogScript().type(1002, name).ok());
    }
};

}  // namespace motiontest
