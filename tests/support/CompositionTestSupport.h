// Shared ground of the composite view tests: a private temporary folder that stands in for the
// system's one (so a test sees exactly what flattening leaves there), 3D images of one solid
// colour placed at a given spot, pixel read-back of frames, and a document with an active
// view, a scripted user and a progress sink.
#pragma once

#include "support/DocumentTest.h"
#include "support/FrameEditTestSupport.h"

#include "composition/AVXComposition.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"

#include "host/model/ABitmap.h"

#include <array>
#include <cstdint>

namespace comptest {

namespace fs = std::filesystem;
using ::PrivateTempFolder;

using Colour = std::array<uint8_t, 3>;

inline const Colour kRed{200, 0, 0};
inline const Colour kGreen{0, 200, 0};
inline const Colour kBlue{0, 0, 200};
inline const Colour kGrey{90, 90, 90};

inline constexpr UINT kRenderSettingsDialog = 10533;
inline constexpr UINT kViewOptionsDialog = 10532;

// A 3D image of `frames` frames of width x height pixels, every pixel colour, printing at dpi,
// moved by (x, y) inches. Its package is made but never saved under a name.
inline AVXImage* solidImage(int width, int height, Colour colour, double dpi = 20.0, double x = 0.0,
                            double y = 0.0, int frames = 1)
{
    AObList bitmaps;
    for (int i = 0; i < frames; ++i) {
        auto* bitmap = new ABitmap();
        editest::paintSolid(*bitmap, width, height, colour[0], colour[1], colour[2], dpi);
        bitmaps.AddTail(bitmap);
    }
    auto* image = new AVXImage();
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    AVXProductionParams params;
    image->getProductionParams(params);
    params.m_width = width / dpi;
    image->setProductionParams(params);
    image->move(x, y);
    return image;
}

// The colour of pixel (x, y) of frame (its colour raster).
inline Colour pixelAt(const ABitmap& frame, int x, int y)
{
    Colour rgb{};
    EXPECT_TRUE(frame.readData(ARect(x, y, x + 1, y + 1), rgb.data()));
    return rgb;
}

class CompositionTest : public DocumentTest {
protected:
    // A composite view of images (taken over), in order, put into the page and selected.
    AVXComposition* placeComposition(std::initializer_list<AVXImage*> images)
    {
        auto* composition = new AVXComposition();
        for (AVXImage* image : images)
            EXPECT_TRUE(composition->insertChild(image));
        return place(composition, true);
    }
};

// A package with depth of `views` views: a one-image composite view flattened. Owned by the
// caller.
inline AVXImage* imageWithDepth(int width, int height, Colour colour, int views = 3)
{
    AVXComposition composition;
    EXPECT_TRUE(composition.insertChild(solidImage(width, height, colour)));
    AVXImage* flattened = composition.createFlattenedViewsPackage(views, nullptr);
    EXPECT_NE(flattened, nullptr) << composition.lastError();
    return flattened;
}

}  // namespace comptest
