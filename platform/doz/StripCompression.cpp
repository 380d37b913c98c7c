#include "doz/StripCompression.h"

#include <libdeflate.h>

#include <array>
#include <memory>

namespace vx_doz {

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kMinBits = 9;
constexpr int kMaxBits = 12;
// The table is reset one entry before it would need 13-bit codes.
constexpr int kTableFull = (1 << kMaxBits) - 2;

// Packs codes most significant bit first.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(int code, int bits)
    {
        buffer_ = (buffer_ << bits) | uint32_t(code);
        pending_ += bits;
        while (pending_ >= 8) {
            pending_ -= 8;
            out_.push_back(uint8_t(buffer_ >> pending_));
        }
    }
    void flush()
    {
        if (pending_ > 0)
            out_.push_back(uint8_t(buffer_ << (8 - pending_)));
        pending_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint32_t buffer_ = 0;
    int pending_ = 0;
};

// The string table as an open-addressed hash from (prefix code, next byte) to code. Four times
// as many slots as codes keeps probes short. The table is cleared every few kilobytes of
// input, so a clear only starts a new generation: an entry of an older one reads as empty,
// and the slots are wiped only when the generation number wraps.
class StringTable {
public:
    StringTable() { entries_.fill(0); }
    void clear()
    {
        generation_ = (generation_ + 1) & kGenerationMask;
        if (generation_ == 0) {
            entries_.fill(0);
            generation_ = 1;
        }
    }
    // The code of prefix + byte, or -1 with `slot` set to where it would be added.
    int find(int prefix, uint8_t byte, size_t& slot) const
    {
        const uint32_t key = (uint32_t(prefix) << 8) | byte;  // 20 bits
        const uint32_t tagged = key | (generation_ << 20);
        slot = (key * 2654435761u) >> (32 - kSlotBits);
        for (;;) {
            const uint64_t entry = entries_[slot];
            if (uint32_t(entry) >> 20 != generation_)
                return -1;
            if (uint32_t(entry) == tagged)
                return int(entry >> 32);
            slot = (slot + 1) & (kSlots - 1);
        }
    }
    void add(size_t slot, int prefix, uint8_t byte, int code)
    {
        const uint32_t tagged = (uint32_t(prefix) << 8) | byte | (generation_ << 20);
        entries_[slot] = (uint64_t(code) << 32) | tagged;
    }

private:
    static constexpr int kSlotBits = 14;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    static constexpr uint32_t kGenerationMask = (1u << 12) - 1;
    std::array<uint64_t, kSlots> entries_;  // code << 32 | generation << 20 | prefix << 8 | byte
    uint32_t generation_ = 1;
};

}  // namespace

void differenceRows(uint8_t* rows, size_t bytes, size_t rowBytes, int samplesPerPixel)
{
    const size_t step = size_t(samplesPerPixel);
    for (uint8_t* row = rows; row + rowBytes <= rows + bytes; row += rowBytes)
        for (size_t i = rowBytes - 1; i >= step; --i)
            row[i] = uint8_t(row[i] - row[i - step]);
}

bool lzwCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out)
{
    out.clear();
    out.reserve(bytes + bytes / 2 + 16);
    CodeWriter writer(out);
    thread_local StringTable table;
    table.clear();
    int bits = kMinBits;
    int nextCode = kFirstFree;
    writer.put(kClear, bits);
    if (bytes == 0) {
        writer.put(kEnd, bits);
        writer.flush();
        return true;
    }
    // A reader adds each code one step after the writer does, so the writer widens its codes
    // when its next code would no longer fit, and the reader, one code behind, one earlier.
    auto added = [&] {
        if (++nextCode == kTableFull) {
            writer.put(kClear, bits);
            table.clear();
            nextCode = kFirstFree;
            bits = kMinBits;
        } else if (nextCode > (1 << bits) - 1) {
            ++bits;
        }
    };
    int prefix = in[0];
    for (size_t i = 1; i < bytes; ++i) {
        size_t slot = 0;
        const int code = table.find(prefix, in[i], slot);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        writer.put(prefix, bits);
        table.add(slot, prefix, in[i], nextCode);
        added();
        prefix = in[i];
    }
    writer.put(prefix, bits);
    added();
    writer.put(kEnd, bits);
    writer.flush();
    return true;
}

bool deflateCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out)
{
    struct Free {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    // Level 1: the fastest, and on photographs within a few percent of the default's size.
    thread_local std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(1));
    if (!compressor)
        return false;
    out.resize(libdeflate_zlib_compress_bound(compressor.get(), bytes));
    const size_t length = libdeflate_zlib_compress(compressor.get(), in, bytes, out.data(), out.size());
    out.resize(length);
    return length > 0;
}

}  // namespace vx_doz
