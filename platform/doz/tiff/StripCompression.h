// The two lossless TIFF compressions a print may use, as pure functions of one strip's bytes
// so that several strips can be compressed at once on different cores (libtiff's own codecs
// keep their state in the file handle and so compress one strip at a time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx_doz {

// TIFF's horizontal predictor (predictor 2) on whole rows of `rowBytes` bytes in place: each
// sample becomes its difference from the same sample of the pixel before, which turns smooth
// photographs into small, repetitive numbers that both compressions handle faster and better.
void differenceRows(uint8_t* rows, size_t bytes, size_t rowBytes, int samplesPerPixel);

// TIFF's LZW (compression 5): codes of 9 to 12 bits, most significant bit first, the code
// width growing one code early as TIFF readers expect, a clear code first, whenever the table
// fills and half way (the two halves are coded side by side), an end code last.
bool lzwCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out);

// Deflate in a zlib stream (compression 8, "Adobe Deflate"), one block a strip: prints are
// large and read rarely, so time matters more than the last few percent of size. A strip that
// would grow is stored, a few bytes a 64 KB more than its size.
bool deflateCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out);

}  // namespace vx_doz
