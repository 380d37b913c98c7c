/*
 * Builds a small in-memory copy of a picture and its depth map, and renders any one view from it
 * with the same renderer the package uses. make checks the pair, streams both, and samples the
 * picture by nearest pixel into m_rgb. It reads the map through DepthMapRows at the preview size
 * into m_levels. render wraps those two buffers as HeldRows sources and runs the renderer row by
 * row. The shift per depth step and the smoothing are shrunk in proportion to the preview.
 */
#include "tools/ADepthPreview.h"

#include "tools/ABitmapRows.h"
#include "tools/AStreamedRows.h"

#include "host/model/ABitmap.h"

#include "doz/compose/DepthMapRows.h"
#include "doz/compose/DepthViewsRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rows held in memory, as the renderer reads them.
class HeldRows : public vx_doz::RowSource {
public:
    // The pixels are not owned: the buffer passed in must outlive this source, as m_rgb and
    // m_levels outlive the HeldRows made in render.
    HeldRows(const void* pixels, int width, int height, int bpp)
        : m_pixels(static_cast<const uint8_t*>(pixels)), m_width(width), m_height(height), m_bpp(bpp)
    {}
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int bytesPerPixel() const override { return m_bpp; }
    gxv::Status read(int y, uint8_t* out) override
    {
        // Row y starts y full rows into the buffer; reading from memory has no failure, so an
        // empty Status is returned.
        std::memcpy(out, m_pixels + size_t(y) * rowBytes(), rowBytes());
        return {};
    }

private:
    const uint8_t* m_pixels;
    int m_width, m_height, m_bpp;
};

}  // namespace

gxv::Expected<std::unique_ptr<ADepthPreview>> ADepthPreview::make(const ABitmap& picture, const ABitmap& map,
                                                                  int maxSide)
{
    if (std::string why = ADepthViewsCreateTool::whyNotDepthMap(picture, map); !why.empty())
        return gxv::Status::failure(std::move(why));
    // Streamed from the files where they can be: a preview of a poster holds a preview's pixels.
    AStreamedRows::Rows pictureRows, mapLevels;
    if (const gxv::Status opened = AStreamedRows::ofPictureAndMap(picture, map, pictureRows, mapLevels);
        !opened)
        return opened;
    auto preview = std::unique_ptr<ADepthPreview>(new ADepthPreview());
    const int width = pictureRows->width(), height = pictureRows->height();
    // The scale never exceeds 1, so small pictures are not enlarged, and maxSide below 1 counts as
    // 1. For example, 4000 x 3000 with maxSide 800 gives 0.2, so the preview is 800 x 600.
    const double scale = std::min(1.0, double(std::max(1, maxSide)) / std::max(width, height));
    preview->m_width = std::max(1, int(std::lround(width * scale)));
    preview->m_height = std::max(1, int(std::lround(height * scale)));
    // The full width is kept so render can judge placement and scale the depth shift as the
    // full-size package would.
    preview->m_fullWidth = width;
    preview->m_widthInches = picture.getBoundingBox().Width();

    // The nearest pixel is enough for a preview; the map is brought down as the package's
    // rendering brings it to size, bilinearly. Rows are read from the top, each once.
    const int w = preview->m_width, h = preview->m_height;
    preview->m_rgb.resize(size_t(w) * size_t(h) * 3);
    std::vector<uint8_t> row(pictureRows->rowBytes());
    for (int y = 0; y < h; ++y) {
        if (const gxv::Status read =
                pictureRows->read(std::min(height - 1, int(y * double(height) / h)), row.data());
            !read)
            return read;
        for (int x = 0; x < w; ++x)
            std::memcpy(&preview->m_rgb[(size_t(y) * w + x) * 3],
                        &row[size_t(std::min(width - 1, int(x * double(width) / w))) * 3], 3);
    }
    // Smoothing 0 here: the levels are stored unsmoothed, and render applies the user's smoothing
    // at preview scale.
    vx_doz::DepthMapRows mapRows(*mapLevels, w, h, 0);
    preview->m_levels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        if (const gxv::Status read =
                mapRows.read(y, reinterpret_cast<uint8_t*>(&preview->m_levels[size_t(y) * w]));
            !read)
            return read;
    return preview;
}

gxv::Expected<std::vector<uint8_t>> ADepthPreview::render(const ADepthViewsCreateTool::Settings& settings,
                                                          int view) const
{
    // Settings are built for the full width and print inches, so a preview is refused exactly when
    // the package would be.
    auto library = ADepthViewsCreateTool::rendererSettings(settings, m_fullWidth, m_widthInches);
    if (std::string why = vx_doz::DepthViewsRenderer::whyUnplaceable(library, m_fullWidth); !why.empty())
        return gxv::Status::failure(std::move(why));
    // The message counts views from 1: view 0 of 12 reads "view 1 of 12".
    if (view < 0 || view >= settings.views)
        return gxv::Status::failure("there is no view " + std::to_string(view + 1) + " of " +
                                    std::to_string(settings.views));
    const double scale = double(m_width) / m_fullWidth;
    // The shift shrinks with the picture: full width 4000 and preview 800 turn a 5-pixel step into
    // 1 pixel.
    library.pixelsPerDepthStep *= scale;
    HeldRows pictureRows(m_rgb.data(), m_width, m_height, 3);
    HeldRows levels(m_levels.data(), m_width, m_height, 2);
    // Smoothing is scaled the same way and rounded: 10 pixels at scale 0.2 become 2.
    vx_doz::DepthMapRows mapRows(levels, m_width, m_height, int(std::lround(settings.smoothPixels * scale)));
    vx_doz::DepthViewsRenderer renderer(pictureRows, mapRows, library);
    std::vector<uint8_t> rgb(m_rgb.size());
    std::vector<uint16_t> row(static_cast<size_t>(m_width));
    for (int y = 0; y < m_height; ++y) {
        // Levels held in memory: the map cannot fail here.
        (void)mapRows.read(y, reinterpret_cast<uint8_t*>(row.data()));
        // The renderer is given the preview's own picture row and its smoothed levels row, and
        // writes one packed RGB row of the result.
        renderer.renderRow(view, &m_rgb[size_t(y) * m_width * 3], row.data(), &rgb[size_t(y) * m_width * 3]);
    }
    return rgb;
}
