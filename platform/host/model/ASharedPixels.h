// ASharedPixels: pixels that several duplicates of one bitmap share until they change them.
// The raster here is never handed out to be written: each bitmap that needs its pixels gets a
// copy of its own, except the last one still sharing them, which is given the raster itself.
#pragma once

#include "host/model/APixelSource.h"

#include <memory>

class ASharedPixels : public APixelSource {
public:
    // Takes raster over.
    explicit ASharedPixels(std::unique_ptr<HTOBitmap> raster);
    ~ASharedPixels() override;

    gxv::Expected<std::unique_ptr<HTOBitmap>> makeRaster() override;
    // The shared raster, to look at only; null once taken.
    const HTOBitmap* peek() const { return m_raster.get(); }
    // Gives the raster itself away, for the last bitmap sharing it; the source is empty then.
    std::unique_ptr<HTOBitmap> take() { return std::move(m_raster); }

private:
    std::unique_ptr<HTOBitmap> m_raster;
};
