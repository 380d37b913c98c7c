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

// Packs codes most significant bit first into a 64-bit accumulator and stores four bytes at a
// time, straight into memory the caller has made large enough.
class CodeWriter {
public:
    explicit CodeWriter(uint8_t* out) : out_(out) {}
    void put(uint32_t code, int bits)
    {
        buffer_ = (buffer_ << bits) | code;
        pending_ += bits;
        if (pending_ >= 32) {
            pending_ -= 32;
            const uint32_t word = uint32_t(buffer_ >> pending_);
            out_[0] = uint8_t(word >> 24);
            out_[1] = uint8_t(word >> 16);
            out_[2] = uint8_t(word >> 8);
            out_[3] = uint8_t(word);
            out_ += 4;
        }
    }
    // Writes the last bits, padded with zeros to a whole byte; returns the end of the output.
    uint8_t* flush()
    {
        while (pending_ >= 8) {
            pending_ -= 8;
            *out_++ = uint8_t(buffer_ >> pending_);
        }
        if (pending_ > 0)
            *out_++ = uint8_t(buffer_ << (8 - pending_));
        pending_ = 0;
        return out_;
    }

private:
    uint8_t* out_;
    uint64_t buffer_ = 0;
    int pending_ = 0;
};

// The string table as a hash from (prefix code, next byte) to code with one slot per key and no
// probing: a string whose slot is taken overwrites the older one, which then is simply not found
// again. The reader builds its table from the codes alone, so a lost entry costs a little size,
// never correctness, and each byte of input costs one load. Four times as many slots as codes
// keep such losses rare. A slot holds key << 12 | code; code 0 is never a string's, so 0 is empty.
class StringTable {
public:
    StringTable() { slots_.fill(0); }
    // Empties the slots the last generation filled rather than the whole table.
    void clear()
    {
        for (uint32_t i = 0; i < used_; ++i)
            slots_[filled_[i]] = 0;
        used_ = 0;
    }
    static uint32_t slotOf(uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }
    // The code of `key` (prefix << 8 | byte) found in `slot`, or 0.
    uint32_t find(uint32_t key, uint32_t slot) const
    {
        const uint32_t entry = slots_[slot];
        return entry >> 12 == key ? entry & 0xfff : 0;
    }
    void add(uint32_t key, uint32_t slot, uint32_t code)
    {
        // A slot taken over is listed twice, which costs less than asking; a generation adds
        // fewer codes than the list holds.
        filled_[used_++] = uint16_t(slot);
        slots_[slot] = key << 12 | code;
    }

private:
    static constexpr int kSlotBits = 14;
    std::array<uint32_t, size_t(1) << kSlotBits> slots_;
    std::array<uint16_t, 1 << kMaxBits> filled_;
    uint32_t used_ = 0;
};

}  // namespace

void differenceRows(uint8_t* rows, size_t bytes, size_t rowBytes, int samplesPerPixel)
{
    const size_t step = size_t(samplesPerPixel);
    for (uint8_t* row = rows; row + rowBytes <= rows + bytes; row += rowBytes)
        for (size_t i = rowBytes - 1; i >= step; --i)
            row[i] = uint8_t(row[i] - row[i - step]);
}

namespace {

// The codes of `bytes` bytes at `in`; returns the end of the output. Kept out of line, and
// from GCC's copies specialised for their one caller's argument, so that the table is a plain
// reference here.
#if defined(__GNUC__) && !defined(__clang__)
#define GXV_OUT_OF_LINE [[gnu::noipa]]
#else
#define GXV_OUT_OF_LINE [[gnu::noinline]]
#endif
GXV_OUT_OF_LINE uint8_t* lzwEncode(StringTable& table, const uint8_t* in, size_t bytes, uint8_t* out)
{
    CodeWriter writer(out);
    table.clear();
    int bits = kMinBits;
    uint32_t nextCode = kFirstFree;
    writer.put(kClear, bits);
    // A reader adds each code one step after the writer does, so the writer widens its codes
    // when its next code would no longer fit, and the reader, one code behind, one earlier.
    auto added = [&] {
        if (++nextCode == kTableFull) {
            writer.put(kClear, bits);
            table.clear();
            nextCode = kFirstFree;
            bits = kMinBits;
        } else if (nextCode > (1u << bits) - 1) {
            ++bits;
        }
    };
    if (bytes > 0) {
        uint32_t prefix = in[0];
        for (size_t i = 1; i < bytes; ++i) {
            const uint32_t key = prefix << 8 | in[i];
            const uint32_t slot = StringTable::slotOf(key);
            if (const uint32_t code = table.find(key, slot)) {
                prefix = code;
                continue;
            }
            writer.put(prefix, bits);
            table.add(key, slot, nextCode);
            added();
            prefix = in[i];
        }
        writer.put(prefix, bits);
        added();
    }
    writer.put(kEnd, bits);
    return writer.flush();
}

}  // namespace

bool lzwCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out)
{
    // One code of at most 12 bits a byte, the clear codes, the end code and a word of slack
    // for the writer's four-byte stores.
    out.resize(bytes + bytes / 2 + bytes / 1024 + 16);
    // One table a thread, handed down by reference: in a shared library each use of a
    // thread_local by name may cost a call that looks it up, which the encoding loop must not pay.
    thread_local StringTable table;
    out.resize(size_t(lzwEncode(table, in, bytes, out.data()) - out.data()));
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
