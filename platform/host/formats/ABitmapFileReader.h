// ABitmapFileReader: turns PNG, JPEG and TIFF pictures into host bitmaps, the way the host
// brings outside pictures into a document. Every bitmap made is 24-bit RGB at the resolution
// the file records (72 dpi when it records none); a picture with an alpha channel becomes an
// ATransparentBitmap whose 8-bit mask holds the alpha. Pictures come upright (the EXIF or TIFF
// orientation applied) and in sRGB (an embedded ICC profile converted from).
//
// Pictures are outside bytes: the size a header claims is checked against ABitmapReadLimits
// before any pixel is allocated, a library's complaint becomes the error text, and nothing is
// ever printed. A failed read says why and leaves no half-made bitmap behind.
//
//     auto bitmap = readBitmapFile("views/left.png");
//     if (!bitmap) ... bitmap.reason() says which file and why
#pragma once

#include "host/core/AFilePath.h"

#include "status/Expected.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ABitmap;
class ABitmapOrientation;
class ColorTransform;
class HTOBitmap;

// Where a picture's rows go when they are handed on as they are decoded rather than kept whole
// (ABitmapReadLimits::rows): the reader fills the sink's buffer for each row in turn, and a row
// is finished, in sRGB, when the next is asked for or the picture ends. Only a picture stored
// upright, whose rows come once each from top to bottom, streams; any other is kept whole and
// read() returns it as ever.
class ABitmapRowSink {
public:
    virtual ~ABitmapRowSink() = default;
    // The picture streams: its size, resolution and bytes a pixel (3, R G B; or 2, a 16-bit grey
    // level), before any row.
    virtual void start(int width, int height, double dpiX, double dpiY, int bytesPerPixel) = 0;
    // Where row y is decoded; rows come in order, once each.
    virtual uint8_t* rowToFill(int y) = 0;
    virtual void rowDone(int y) = 0;
    // The rows cannot all be handed on, for this reason (what the reader says after is moot).
    virtual void fail(const std::string& why) = 0;
};

// What a picture may ask for. The defaults keep a hostile header from reserving memory the
// machine does not have; callers that know better (tests, batch tools) may pass their own.
struct ABitmapReadLimits {
    static constexpr int kDefaultMaxSide = 65535;
    static constexpr uint64_t kDefaultMaxBytes = uint64_t(1) << 30;

    int maxSide = kDefaultMaxSide;         // pixels a side
    uint64_t maxBytes = kDefaultMaxBytes;  // decoded bytes: 3 a pixel, 4 with a mask
    // The page of a file of several (a multi-page TIFF), counted from 1. 0 reads a file of one
    // page and refuses one of several, rather than guess which the user meant.
    int page = 0;
    // A 16-bit grey picture without a profile of its own (a depth map, whose levels are depths,
    // not colours) is read as 16-bit grey levels rather than brought to 8-bit RGB.
    bool keepsGreyLevels = false;
    // Streams the rows there instead of keeping them, when the picture is stored upright.
    ABitmapRowSink* rows = nullptr;
};

class ABitmapFileReader {
public:
    enum class Format {
        Unknown,
        Png,
        Jpeg,
        Tiff
    };

    // The format that the first bytes of a file announce; Unknown for anything else.
    static Format detectFormat(const void* head, size_t size);
    static const char* formatName(Format format);

    // Reads the picture in path; a failure says "<path>: <reason>". A picture whose rows went
    // to limits.rows comes back as no bitmap.
    static gxv::Expected<std::unique_ptr<ABitmap>> read(const AFilePath& path,
                                                        const ABitmapReadLimits& limits = {});
    // Reads a picture held in memory (format Unknown: detected from the bytes).
    static gxv::Expected<std::unique_ptr<ABitmap>> readMemory(const void* data, size_t size,
                                                              const ABitmapReadLimits& limits = {},
                                                              Format format = Format::Unknown);

    // The bitmap a format reader fills in: made once the header is known, after the size has
    // passed the limits, then filled row by row through direct row pointers.
    class Canvas {
    public:
        explicit Canvas(const ABitmapReadLimits& limits);
        ~Canvas();
        Canvas(const Canvas&) = delete;
        Canvas& operator=(const Canvas&) = delete;

        // Checks the size and makes the bitmap (with a mask when withMask); resolutions that
        // are not positive and finite become 72. A failure says why (a size past the limits, no
        // memory).
        gxv::Status begin(long long width, long long height, double dpiX, double dpiY, bool withMask);
        // As begin, for a picture of 16-bit grey levels (limits.keepsGreyLevels), filled
        // through levelRow.
        gxv::Status beginLevels(long long width, long long height, double dpiX, double dpiY);
        bool takesLevels() const { return m_levels; }
        bool keepsGreyLevels() const { return m_limits.keepsGreyLevels; }
        int width() const { return m_width; }
        int height() const { return m_height; }
        bool hasMask() const { return m_withMask; }
        // The rows come in several passes (an interlaced picture): they cannot be streamed.
        void keepWhole() { m_keepWhole = true; }
        // Row y of the colour pixels (R, G, B) and of the mask (one byte a pixel; null without
        // a mask).
        uint8_t* rgbRow(int y);
        uint8_t* maskRow(int y);
        // Row y of 16-bit grey levels, in the machine's byte order (after beginLevels).
        uint16_t* levelRow(int y);
        // The rows above are filled as the file stores them; take() turns the picture upright
        // by the orientation given here (1 to 8; other values count as 1).
        void setOrientation(int orientation) { m_orientation = orientation; }
        // The file's colour is in this embedded RGB or grey profile: take() converts it to sRGB.
        // A grey profile is for grey pictures, whose rows hold the grey in all three samples.
        // False when the profile is damaged or of another space; the colour is then taken as
        // sRGB.
        bool setColourProfile(const void* icc, size_t size);
        // The file's samples are 16 bits and in this embedded profile, grey or RGB as `grey`
        // says: its rows then come through putWideRow, converted to sRGB from their own depth
        // rather than cut to 8 bits first. False when the profile is damaged or of another
        // space; the reader then takes its 8-bit road, the colour taken as sRGB.
        bool setWideColourProfile(const void* icc, size_t size, bool grey);
        bool takesWideRows() const { return m_wide != nullptr; }
        // Row y from 16-bit samples in the machine's byte order: grey or RGB, then the alpha
        // when the canvas has a mask (unassociated).
        void putWideRow(int y, const uint16_t* samples);
        // Hands the finished bitmap, upright and in sRGB, to the caller (none when the rows
        // streamed). Throws std::bad_alloc when there is no memory to turn it upright.
        std::unique_ptr<ABitmap> take();

    private:
        gxv::Status allocate();
        // The row the reader fills: the bitmap's, or the sink's when the picture streams.
        uint8_t* rowFor(int y);
        void decideStreaming();
        void finishStreamedRow();
        void toSrgb(uint8_t* row);
        gxv::Status checkSize(long long width, long long height, int bytesPerPixel) const;
        std::unique_ptr<ABitmap> upright(const ABitmapOrientation& orientation);

        ABitmapReadLimits m_limits;
        std::unique_ptr<ABitmap> m_bitmap;
        HTOBitmap* m_rgbRaster = nullptr;   // owned by m_bitmap
        HTOBitmap* m_maskRaster = nullptr;  // owned by m_bitmap's mask
        int m_width = 0;
        int m_height = 0;
        int m_orientation = 1;
        bool m_levels = false;
        bool m_withMask = false;
        double m_dpiX = 0, m_dpiY = 0;
        // Streaming (m_limits.rows): decided at the first row; m_whole when the rows are kept.
        bool m_keepWhole = false, m_decided = false, m_whole = false, m_broken = false;
        int m_streamedRow = -1;
        uint8_t* m_streamedBuffer = nullptr;
        std::vector<uint8_t> m_scratch, m_scratchMask;
        std::vector<uint8_t> m_greyColours;  // sRGB of each 8-bit grey level, in a grey profile
        std::unique_ptr<ColorTransform> m_toSrgb;
        bool m_fromGrey = false;                 // m_toSrgb reads one grey byte a pixel
        std::unique_ptr<ColorTransform> m_wide;  // 16-bit samples to sRGB
        std::vector<uint8_t> m_wideGrey;         // sRGB of each 16-bit grey level, when grey
        std::vector<uint16_t> m_wideColour;      // a row's colour samples without the alpha
    };
};

// The host's picture import: ABitmapFileReader::read with the default limits. A name ending in
// "[N]", such as "scan.tif[2]", reads page N of a file of several pages when no file bears the
// whole name.
gxv::Expected<std::unique_ptr<ABitmap>> readBitmapFile(const AFilePath& path);

// The file a picture's name reads from: "scan.tif" for "scan.tif[2]" when no file bears the
// whole name, else the name itself. For the checks a caller makes before reading.
std::string pictureFileOf(const std::string& name);
