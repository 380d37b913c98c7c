#include "host/formats/AAnimatedGifWriter.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMaxGifSide = 65535;
constexpr int kPaletteSize = 256;
constexpr uint8_t kWhite[3] = {255, 255, 255};

// --- Median cut ------------------------------------------------------------------------------
// Colours are counted in a 32 x 32 x 32 histogram; the set of occupied cells is split, box by
// box, at the median of its longest side until there are 256 boxes. A box's colour is the mean
// of the real pixels in it, so a frame of few colours keeps them exactly.

constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

struct Cell {
    uint32_t count = 0;
    uint64_t sum[3] = {0, 0, 0};
};

struct Box {
    size_t begin;
    size_t end;  // range of the occupied cells list
};

int cellOf(const uint8_t* rgb)
{
    return (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3);
}
int axisOf(int cell, int axis)
{
    return (cell >> (10 - 5 * axis)) & 31;
}

class MedianCut {
public:
    // Builds the palette of rgb (packed pixels) and the index of every pixel.
    void run(const std::vector<uint8_t>& rgb, std::vector<GifByteType>& indices,
             std::vector<GifColorType>& palette)
    {
        m_cells.assign(kCells, Cell{});
        std::vector<int> occupied;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            Cell& cell = m_cells[size_t(cellOf(&rgb[i]))];
            if (cell.count++ == 0)
                occupied.push_back(cellOf(&rgb[i]));
            for (int c = 0; c < 3; ++c)
                cell.sum[c] += rgb[i + size_t(c)];
        }
        std::vector<Box> boxes{Box{0, occupied.size()}};
        while (boxes.size() < kPaletteSize && splitLargest(occupied, boxes)) {
        }

        std::vector<uint8_t> indexOfCell(kCells, 0);
        palette.clear();
        for (const Box& box : boxes) {
            uint64_t count = 0, sum[3] = {0, 0, 0};
            for (size_t i = box.begin; i < box.end; ++i) {
                const Cell& cell = m_cells[size_t(occupied[i])];
                count += cell.count;
                for (int c = 0; c < 3; ++c)
                    sum[c] += cell.sum[c];
                indexOfCell[size_t(occupied[i])] = uint8_t(palette.size());
            }
            count = std::max<uint64_t>(count, 1);
            palette.push_back(GifColorType{uint8_t((sum[0] + count / 2) / count),
                                           uint8_t((sum[1] + count / 2) / count),
                                           uint8_t((sum[2] + count / 2) / count)});
        }
        indices.resize(rgb.size() / 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = indexOfCell[size_t(cellOf(&rgb[i * 3]))];
    }

private:
    // Splits the box with the most pixels times extent; false when no box can be split.
    bool splitLargest(std::vector<int>& occupied, std::vector<Box>& boxes)
    {
        size_t best = boxes.size();
        uint64_t bestScore = 0;
        int bestAxis = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
            uint64_t count = 0;
            for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
                count += m_cells[size_t(occupied[i])].count;
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], axisOf(occupied[i], a));
                    high[a] = std::max(high[a], axisOf(occupied[i], a));
                }
            }
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (high[a] - low[a] > high[axis] - low[axis])
                    axis = a;
            const uint64_t score = count * uint64_t(high[axis] - low[axis] + 1);
            if (score > bestScore) {
                bestScore = score;
                best = b;
                bestAxis = axis;
            }
        }
        if (best == boxes.size())
            return false;

        Box& box = boxes[best];
        auto first = occupied.begin() + std::ptrdiff_t(box.begin);
        auto last = occupied.begin() + std::ptrdiff_t(box.end);
        std::sort(first, last, [&](int a, int b) { return axisOf(a, bestAxis) < axisOf(b, bestAxis); });
        uint64_t total = 0;
        for (auto it = first; it != last; ++it)
            total += m_cells[size_t(*it)].count;
        // The split leaves at least one cell on each side.
        uint64_t running = 0;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            running += m_cells[size_t(occupied[i])].count;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        const Box upper{split, box.end};
        box.end = split;
        boxes.push_back(upper);
        return true;
    }

    std::vector<Cell> m_cells;
};

int writeToStream(GifFileType* gif, const GifByteType* data, int length)
{
    return int(std::fwrite(data, 1, size_t(length), static_cast<FILE*>(gif->UserData)));
}

// GIF colour maps hold a power of two of colours.
int mapSizeFor(size_t colours)
{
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

void AAnimatedGifWriter::abandon()
{
    if (m_gif) {
        int status = 0;
        EGifCloseFile(m_gif, &status);
        m_gif = nullptr;
    }
    m_output.reset();
    m_frames = 0;
    m_width = m_height = 0;
}

std::string AAnimatedGifWriter::failure(const std::string& reason) const
{
    const std::string system = m_output ? m_output->writeFailure() : std::string();
    return m_path.str() + ": " + reason + (system.empty() ? "" : ": " + system);
}

bool AAnimatedGifWriter::open(const AFilePath& path, const AAnimatedGifOptions& options, std::string& error)
{
    abandon();
    m_path = path;
    m_options = options;
    m_options.delay = std::clamp(options.delay, 0, 65535);
    m_output = std::make_unique<ABitmapFileWriter>(path);
    if (!m_output->open(error)) {
        m_output.reset();
        return false;
    }
    int status = 0;
    m_gif = EGifOpen(m_output->file(), writeToStream, &status);
    if (!m_gif) {
        error = failure(GifErrorString(status));
        abandon();
        return false;
    }
    EGifSetGifVersion(m_gif, true);
    return true;
}

bool AAnimatedGifWriter::startScreen(const ABitmap& first, std::string& error)
{
    int width = first.getWidth();
    int height = first.getHeight();
    const int longest = std::max(width, height);
    if (m_options.maxSide > 0 && longest > m_options.maxSide) {
        const double scale = double(m_options.maxSide) / longest;
        width = std::max(1, int(std::lround(width * scale)));
        height = std::max(1, int(std::lround(height * scale)));
    }
    if (width <= 0 || height <= 0 || width > kMaxGifSide || height > kMaxGifSide) {
        error = failure("a GIF frame of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels cannot be written");
        return false;
    }
    if (EGifPutScreenDesc(m_gif, width, height, 8, 0, nullptr) == GIF_ERROR) {
        error = failure(GifErrorString(m_gif->Error));
        return false;
    }
    if (m_options.loop) {
        // The Netscape application block: a repeat count of 0 means for ever.
        static const GifByteType netscape[] = "NETSCAPE2.0";
        const GifByteType repeat[3] = {1, 0, 0};
        if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(m_gif, 11, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(m_gif, 3, repeat) == GIF_ERROR ||
            EGifPutExtensionTrailer(m_gif) == GIF_ERROR) {
            error = failure(GifErrorString(m_gif->Error));
            return false;
        }
    }
    m_width = width;
    m_height = height;
    return true;
}

bool AAnimatedGifWriter::addFrame(const ABitmap& frame, std::string& error)
{
    if (!m_gif) {
        error = failure("the animation is not open");
        return false;
    }
    if (m_frames == 0 && !startScreen(frame, error))
        return false;

    std::vector<uint8_t> rgb;
    if (!ABitmapFileWriter::renderRgb(frame, m_width, m_height, kWhite, rgb, error)) {
        error = failure("frame " + std::to_string(m_frames + 1) + ": " + error);
        return false;
    }
    std::vector<GifByteType> indices;
    std::vector<GifColorType> colours;
    MedianCut().run(rgb, indices, colours);
    colours.resize(size_t(mapSizeFor(colours.size())), GifColorType{0, 0, 0});

    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(int(colours.size()), colours.data()), GifFreeMapObject);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = m_options.delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t extensionSize = EGifGCBToExtension(&control, extension);
    if (!map || EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(extensionSize), extension) == GIF_ERROR ||
        EGifPutImageDesc(m_gif, 0, 0, m_width, m_height, false, map.get()) == GIF_ERROR) {
        error = failure(map ? GifErrorString(m_gif->Error) : "out of memory");
        return false;
    }
    for (int y = 0; y < m_height; ++y) {
        if (EGifPutLine(m_gif, indices.data() + size_t(y) * m_width, m_width) == GIF_ERROR) {
            error = failure(GifErrorString(m_gif->Error));
            return false;
        }
    }
    ++m_frames;
    return true;
}

bool AAnimatedGifWriter::close(std::string& error)
{
    if (!m_gif || m_frames == 0) {
        error = failure(m_gif ? "the animation has no frames" : "the animation is not open");
        abandon();
        return false;
    }
    int status = 0;
    const int closed = EGifCloseFile(m_gif, &status);
    m_gif = nullptr;
    if (closed == GIF_ERROR) {
        error = failure(GifErrorString(status));
        abandon();
        return false;
    }
    const bool committed = m_output->commit(error);
    m_output.reset();
    return committed;
}

bool AAnimatedGifWriter::write(const std::vector<const ABitmap*>& frames, const AFilePath& path,
                               const AAnimatedGifOptions& options, std::string& error)
{
    AAnimatedGifWriter gif;
    if (!gif.open(path, options, error))
        return false;
    for (const ABitmap* frame : frames) {
        if (!frame) {
            error = path.str() + ": a frame is missing";
            return false;
        }
        if (!gif.addFrame(*frame, error))
            return false;
    }
    return gif.close(error);
}
