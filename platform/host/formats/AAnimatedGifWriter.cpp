/*
 * Writes an animated GIF through giflib, one frame at a time. open creates the output writer and a
 * giflib encoder that writes through writeToStream. The first addFrame fixes the logical screen
 * size and, when looping is asked for, writes the loop block. Each addFrame renders its bitmap to
 * RGB over white, reduces it with AFramePalette to a local colour map and index rows, and encodes
 * it. close ends the GIF stream and commits the output; abandon, which the destructor also runs,
 * closes any encoder and drops the output writer without calling commit.
 */
#include "host/formats/AAnimatedGifWriter.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileWriter.h"
#include "host/formats/AFramePalette.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxGifSide = 65535;
constexpr uint8_t kWhite[3] = {255, 255, 255};

// giflib's output callback: the FILE* given to EGifOpen comes back as UserData, and the byte count
// written goes back to giflib.
int writeToStream(GifFileType* gif, const GifByteType* data, int length)
{
    return int(std::fwrite(data, 1, size_t(length), static_cast<FILE*>(gif->UserData)));
}

// GIF colour maps hold a power of two of colours.
int mapSizeFor(size_t colours)
{
    // Starting at 2 gives 0, 1 or 2 colours a two-entry map; 5 colours go 2, 4, 8 and end at 8,
    // and 256 give 256.
    int size = 2;
    while (size_t(size) < colours)
        size *= 2;
    return size;
}

}  // namespace

AAnimatedGifWriter::AAnimatedGifWriter() = default;

AAnimatedGifWriter::~AAnimatedGifWriter()
{
    abandon();
}

// Does nothing but reset the fields when no encoder is open, so open, the failure paths and the
// destructor can all call it.
void AAnimatedGifWriter::abandon()
{
    if (m_gif) {
        int status = 0;
        // The close status is ignored because the file is being thrown away.
        EGifCloseFile(m_gif, &status);
        m_gif = nullptr;
    }
    m_output.reset();
    m_frames = 0;
    m_width = m_height = 0;
}

gxv::Status AAnimatedGifWriter::failure(const std::string& reason) const
{
    // Read before any reset of m_output, so the system's write error can still be appended.
    const std::string system = m_output ? m_output->writeFailure() : std::string();
    return gxv::Status::failure(m_path.str() + ": " + reason + (system.empty() ? "" : ": " + system));
}

gxv::Status AAnimatedGifWriter::open(const AFilePath& path, const AAnimatedGifOptions& options)
{
    abandon();
    m_path = path;
    m_options = options;
    // The GIF delay field holds 16 bits, so larger or negative delays are clamped into that range.
    m_options.delay = std::clamp(options.delay, 0, 65535);
    m_output = std::make_unique<ABitmapFileWriter>(path);
    // An output that cannot be opened returns its own status, without the path prefix that failure
    // adds.
    if (gxv::Status opened = m_output->open(); !opened) {
        m_output.reset();
        return opened;
    }
    int status = 0;
    m_gif = EGifOpen(m_output->file(), writeToStream, &status);
    if (!m_gif) {
        // The status is built before abandon, because abandon resets m_output and failure reads
        // its write error.
        const gxv::Status failed = failure(GifErrorString(status));
        abandon();
        return failed;
    }
    // Selects GIF89a, which the graphics control and application extensions need.
    EGifSetGifVersion(m_gif, true);
    return gxv::Status::ok();
}

gxv::Status AAnimatedGifWriter::startScreen(const ABitmap& first)
{
    int width = first.getWidth();
    int height = first.getHeight();
    // With maxSide 400, a 1000 x 500 frame scales by 0.4 to 400 x 200; a 2000 x 1 frame with
    // maxSide 100 rounds its height to 0, and the max keeps it at 1.
    const int longest = std::max(width, height);
    if (m_options.maxSide > 0 && longest > m_options.maxSide) {
        const double scale = double(m_options.maxSide) / longest;
        width = std::max(1, int(std::lround(width * scale)));
        height = std::max(1, int(std::lround(height * scale)));
    }
    // A GIF stores each side in 16 bits, hence the upper bound.
    if (width <= 0 || height <= 0 || width > kMaxGifSide || height > kMaxGifSide)
        return failure("a GIF frame of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels cannot be written");
    // Colour resolution 8, background 0 and no global map: every frame carries its own local map.
    if (EGifPutScreenDesc(m_gif, width, height, 8, 0, nullptr) == GIF_ERROR)
        return failure(GifErrorString(m_gif->Error));
    if (m_options.loop) {
        // The Netscape application block: a repeat count of 0 means for ever.
        static const GifByteType netscape[] = "NETSCAPE2.0";
        // One byte for the sub-block number, then the repeat count in two bytes, low byte first.
        const GifByteType repeat[3] = {1, 0, 0};
        if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(m_gif, 11, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(m_gif, 3, repeat) == GIF_ERROR ||
            EGifPutExtensionTrailer(m_gif) == GIF_ERROR)
            return failure(GifErrorString(m_gif->Error));
    }
    m_width = width;
    m_height = height;
    return gxv::Status::ok();
}

gxv::Status AAnimatedGifWriter::addFrame(const ABitmap& frame)
{
    if (!m_gif)
        return failure("the animation is not open");
    // The first frame decides the screen; every later frame is rendered at m_width x m_height,
    // whatever its own size.
    if (m_frames == 0) {
        if (gxv::Status started = startScreen(frame); !started)
            return started;
    }

    std::vector<uint8_t> rgb;
    // Frame numbers in messages count from 1, so the first frame is "frame 1".
    if (const gxv::Status rendered = ABitmapFileWriter::renderRgb(frame, m_width, m_height, kWhite, rgb);
        !rendered)
        return failure("frame " + std::to_string(m_frames + 1) + ": " + rendered.reason());
    AFramePalette palette;
    if (const gxv::Status built = palette.build(rgb, m_width, m_height, m_options.dither); !built)
        return failure("frame " + std::to_string(m_frames + 1) + ": " + built.reason());
    rgb = {};  // the frame's pixels are done with before the file is written
    std::vector<GifColorType> colours;
    for (const AFramePalette::Colour& colour : palette.colours())
        colours.push_back(GifColorType{colour[0], colour[1], colour[2]});
    // Padding to a power of two: 200 palette colours become a 256-entry map whose entries 200 to
    // 255 are black.
    colours.resize(size_t(mapSizeFor(colours.size())), GifColorType{0, 0, 0});

    // The map is freed on every return, failures included; a null map is caught below as out of
    // memory.
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(int(colours.size()), colours.data()), GifFreeMapObject);
    GraphicsControlBlock control{};
    // Each frame covers the whole screen at 0, 0 with no transparent colour, so it fully replaces
    // the one before.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = m_options.delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    // Packs the control block into the 4-byte body of a graphics control extension and returns its
    // length.
    const size_t extensionSize = EGifGCBToExtension(&control, extension);
    if (!map || EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(extensionSize), extension) == GIF_ERROR ||
        EGifPutImageDesc(m_gif, 0, 0, m_width, m_height, false, map.get()) == GIF_ERROR)
        return failure(map ? GifErrorString(m_gif->Error) : "out of memory");
    for (int y = 0; y < m_height; ++y) {
        // Indices are row-major, m_width to a row: with a width of 300, row 2 starts at index 600.
        if (EGifPutLine(m_gif, palette.indices().data() + size_t(y) * m_width, m_width) == GIF_ERROR)
            return failure(GifErrorString(m_gif->Error));
    }
    // Counted only after every row is written; close refuses an animation whose count is 0.
    ++m_frames;
    return gxv::Status::ok();
}

gxv::Status AAnimatedGifWriter::close()
{
    // Both misuses still abandon, so no partial file is committed.
    if (!m_gif || m_frames == 0) {
        const gxv::Status failed =
            failure(m_gif ? "the animation has no frames" : "the animation is not open");
        abandon();
        return failed;
    }
    int status = 0;
    const int closed = EGifCloseFile(m_gif, &status);
    // Cleared at once, so the abandon below does not close the handle a second time.
    m_gif = nullptr;
    if (closed == GIF_ERROR) {
        const gxv::Status failed = failure(GifErrorString(status));
        abandon();
        return failed;
    }
    const gxv::Status committed = m_output->commit();
    m_output.reset();
    return committed;
}

gxv::Status AAnimatedGifWriter::write(const std::vector<const ABitmap*>& frames, const AFilePath& path,
                                      const AAnimatedGifOptions& options)
{
    // A local writer: its destructor abandons the file on every early return.
    AAnimatedGifWriter gif;
    if (gxv::Status opened = gif.open(path, options); !opened)
        return opened;
    for (const ABitmap* frame : frames) {
        if (!frame)
            return gxv::Status::failure(path.str() + ": a frame is missing");
        if (gxv::Status added = gif.addFrame(*frame); !added)
            return added;
    }
    return gif.close();
}
