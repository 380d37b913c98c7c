// Helpers of the frame editing tests: a document with an active view that holds 3D images,
// frames whose pixels tell frames, rows and columns apart, and pixel read-back of every frame.
#pragma once

#include "support/BitmapPixels.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"

#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/model/ATransparentBitmap.h"

#include "mfc/AfxMessageLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace editest {

inline uint8_t patternByte(int frame, int y, int x, int c)
{
    return static_cast<uint8_t>(frame * 37 + y * 5 + x * 3 + c * 71);
}

inline void paintPattern(ABitmap& bitmap, int width, int height, int frame, double dpi)
{
    EXPECT_TRUE(bitmap.createBitmap(width, height, dpi, dpi, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = patternByte(frame, y, x, c);
    bitmap.writeData(ARect(0, 0, width, height), pixels.data(), -1);
}

// A frame of solid colour.
inline void paintSolid(ABitmap& bitmap, int width, int height, uint8_t r, uint8_t g, uint8_t b, double dpi)
{
    EXPECT_TRUE(bitmap.createBitmap(width, height, dpi, dpi, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    bitmap.writeData(ARect(0, 0, width, height), pixels.data(), -1);
}

// A new 3D image of pattern frames (with masks of value 100 + 40 × frame when masked).
inline AVXImage* patternImage(int frames, int width, int height, bool masked = false, double dpi = 10.0)
{
    AObList bitmaps;
    for (int i = 0; i < frames; ++i) {
        ABitmap* bitmap = masked ? new ATransparentBitmap() : new ABitmap();
        paintPattern(*bitmap, width, height, i, dpi);
        if (masked) {
            auto* mask = new ABitmap();
            EXPECT_TRUE(mask->createBitmap(width, height, dpi, dpi, 8, 1, 1, 0, nullptr));
            std::vector<uint8_t> bytes(size_t(width) * size_t(height), uint8_t(100 + 40 * i));
            mask->writeData(ARect(0, 0, width, height), bytes.data(), -1);
            static_cast<ATransparentBitmap*>(bitmap)->setMaskBitmap(mask);
        }
        bitmaps.AddTail(bitmap);
    }
    auto* image = new AVXImage();
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    return image;
}

inline std::vector<uint8_t> pixelsOf(const ABitmap* bitmap)
{
    return bitmapPixels(bitmap);
}

inline AVXProductionParams paramsOf(const AVXImage& image)
{
    AVXProductionParams params;
    image.getProductionParams(params);
    return params;
}

inline const ABitmap* maskOf(const ABitmap* frame)
{
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(frame);
    return transparent ? transparent->getMaskBitmap() : nullptr;
}

// The pixels of every frame, in order, to compare whole images before and after.
inline std::vector<std::vector<uint8_t>> framePixels(const AVXImage& image)
{
    std::vector<std::vector<uint8_t>> all;
    for (int i = 0; i < image.getNumberOfFrames(); ++i)
        all.push_back(pixelsOf(image.getFrame(i)));
    return all;
}

inline std::vector<uint8_t> pixelAt(const ABitmap* bitmap, int x, int y)
{
    const int bytes = bitmap->getBitsPerPixel() / 8;
    std::vector<uint8_t> pixel(static_cast<size_t>(bytes));
    bitmap->readData(ARect(x, y, x + 1, y + 1), pixel.data());
    return pixel;
}

// A document with an active view; objects put in are top-level objects of its first page.
class Scene {
public:
    Scene() : m_view(&m_document)
    {
        ADocView::SetActiveView(&m_view);
        AfxMessageLog::instance().clear();
    }
    ~Scene() { ADocView::SetActiveView(nullptr); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    ADocument& document() { return m_document; }
    ADocView& view() { return m_view; }
    ADatabase& database() { return *m_document.getDatabase(0); }
    AUndoList& undo() { return m_document.getUndoList(); }

    // Puts object at the top of the page (no undo step) and returns it.
    template <class T>
    T* add(T* object)
    {
        EXPECT_EQ(database().insertChild(object), 1);
        return object;
    }
    void select(AObject* object)
    {
        m_view.getSelection()->resetSelection(0);
        m_view.getSelection()->addSelection(object, 0, 0);
    }
    std::vector<std::string> messages() const { return AfxMessageLog::instance().texts(); }

private:
    ADocument m_document;
    ADocView m_view;
};

}  // namespace editest
