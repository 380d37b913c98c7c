// The two print-quality choices a package's print settings carry besides its geometry: the
// filter that brings each view to the lens grid, and where the lens-alignment marks go. Each
// has a short name for manifests and command lines.
#pragma once

#include <iterator>
#include <optional>
#include <string_view>

namespace vx_doz {

// How a view is resampled to the print, across the lenses and along them alike.
enum class PrintFilter : int {
    Area,     // each lens averages the view pixels it covers; linear when enlarging
    Cubic,    // Catmull-Rom, sharper, with a slight overshoot at edges
    Lanczos3  // windowed sinc, the sharpest, with more ringing
};

// Where alignment bars go: above and below the image, or left and right of it when the
// lenses run horizontally. "Before" is the top (left), "after" the bottom (right).
enum class MarkPlace : int {
    None,
    Before,
    After,
    Both
};

// How many bars a placement prints.
inline int barCount(MarkPlace place)
{
    return place == MarkPlace::Both ? 2 : place == MarkPlace::None ? 0 : 1;
}

// How the print file is compressed: not at all (the fastest to write and to read), or
// losslessly with LZW or Deflate, smaller on disk and decoded to the same pixels.
enum class PrintCompression : int {
    None,
    Lzw,
    Deflate
};

inline constexpr std::string_view kPrintFilterNames[] = {"area", "cubic", "lanczos3"};
inline constexpr std::string_view kPrintCompressionNames[] = {"none", "lzw", "deflate"};
inline constexpr std::string_view kMarkPlaceNames[] = {"none", "top", "bottom", "both"};

inline std::string_view nameOf(PrintFilter filter)
{
    return kPrintFilterNames[int(filter)];
}
inline std::string_view nameOf(MarkPlace place)
{
    return kMarkPlaceNames[int(place)];
}
inline std::string_view nameOf(PrintCompression compression)
{
    return kPrintCompressionNames[int(compression)];
}

// The setting a name stands for; empty for a name we do not know. Marks also answer to
// "left" and "right", the same sides when the lenses run horizontally.
inline std::optional<PrintFilter> printFilterNamed(std::string_view name)
{
    for (int i = 0; i < int(std::size(kPrintFilterNames)); ++i)
        if (name == kPrintFilterNames[i])
            return PrintFilter(i);
    return std::nullopt;
}

inline std::optional<PrintCompression> printCompressionNamed(std::string_view name)
{
    for (int i = 0; i < int(std::size(kPrintCompressionNames)); ++i)
        if (name == kPrintCompressionNames[i])
            return PrintCompression(i);
    return std::nullopt;
}

inline std::optional<MarkPlace> markPlaceNamed(std::string_view name)
{
    if (name == "left")
        return MarkPlace::Before;
    if (name == "right")
        return MarkPlace::After;
    for (int i = 0; i < int(std::size(kMarkPlaceNames)); ++i)
        if (name == kMarkPlaceNames[i])
            return MarkPlace(i);
    return std::nullopt;
}

}  // namespace vx_doz
