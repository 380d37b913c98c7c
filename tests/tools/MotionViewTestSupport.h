// Shared ground of the Create Motion View tests: bitmaps whose pattern tells pictures, rows,
// columns and channels apart, on top of the document fixture.
#pragma once

#include "support/DocumentTest.h"
#include "support/FrameEditTestSupport.h"

#include "tools/AMotionViewCreateTool.h"

#include "ui/AMotionViewOptionsDlg.h"
#include "ui/AResizeOptionsDlg.h"

namespace motiontest {

inline constexpr UINT kSettingsDialog = AMotionViewOptionsDlg::IDD;
inline constexpr UINT kResizeDialog = AResizeOptionsDlg::IDD;
inline constexpr const char* kFailed = "Failed to create views package.";

using editest::paintPattern;
using editest::patternByte;
using editest::pixelsOf;

// The pixels of the pattern of seed, rows packed.
inline std::vector<uint8_t> pattern(int width, int height, int seed)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(patternByte(seed, y, x, c));
    return out;
}

// An 8-bit mask holding value everywhere.
inline ABitmap* makeMask(int width, int height, uint8_t value, double dpi)
{
    auto* mask = new ABitmap();
    EXPECT_TRUE(mask->createBitmap(width, height, dpi, dpi, 8, 1, BI_MASK, 0, nullptr));
    const std::vector<uint8_t> bytes(size_t(width) * size_t(height), value);
    mask->writeData(ARect(0, 0, width, height), bytes.data(), -1);
    return mask;
}

class MotionViewTest : public DocumentTest {
protected:
    // A bitmap with the pattern of seed, put into the document (no undo step) and selected.
    template <class T = ABitmap>
    T* addBitmap(int width, int height, int seed, double dpi = 20.0, AFPoint at = {})
    {
        auto* bitmap = new T();
        paintPattern(*bitmap, width, height, seed, dpi);
        bitmap->setMatrix(AQuickMatrix::translation(at.x, at.y));
        return place(bitmap, true);
    }
};

}  // namespace motiontest
