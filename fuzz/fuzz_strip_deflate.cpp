// A Deflate strip of any bytes decodes with zlib, as every TIFF reader will, to those bytes.
#include "doz/tiff/StripCompression.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> stream, back(size + 1);
    if (!vx_doz::deflateCompress(data, size, stream))
        abort();
    uLongf length = uLongf(back.size());
    if (uncompress(back.data(), &length, stream.data(), uLong(stream.size())) != Z_OK || length != size ||
        std::memcmp(back.data(), data, size) != 0)
        abort();
    return 0;
}
