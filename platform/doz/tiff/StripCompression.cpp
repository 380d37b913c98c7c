#include "doz/tiff/StripCompression.h"

#include <array>
#include <cstring>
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
// keep such losses rare. A slot holds key << 12 | code; keys never reach 0xfffff (no prefix
// code reaches 4095), so all ones marks an empty slot.
class StringTable {
public:
    static constexpr uint32_t kEmpty = 0xffffffffu;
    StringTable() { slots_.fill(kEmpty); }
    // The slot of (prefix, byte) from the byte's own hash, which does not wait for the prefix:
    // the prefix, the code just found, then costs the next lookup a shift and an exclusive or.
    // Prefixes are 12 bits, so strings that differ in their prefix alone never share a slot.
    static uint32_t byteHash(uint32_t byte) { return (byte * 2654435761u) >> (32 - kSlotBits); }
    static uint32_t slotOf(uint32_t prefix, uint32_t hashOfByte) { return prefix << 2 ^ hashOfByte; }
    uint32_t* slots() { return slots_.data(); }
    // Filling the whole table anew costs less than listing the slots each step fills: it
    // happens once every few thousand codes.
    void clear() { slots_.fill(kEmpty); }

private:
    static constexpr int kSlotBits = 14;
    std::array<uint32_t, size_t(1) << kSlotBits> slots_;
};

// One stream of codes being made from bytes given one at a time. Whether the next byte extends
// the current string is as good as random, so no branch depends on it: every step writes its
// code and its table slot and counts them only when the string ended. Without branches to
// guess, the steps of two streams overlap in the processor, each waiting on its own loads.
class CodeStream {
public:
    CodeStream(StringTable& table, uint16_t* out, uint8_t first)
        : table_(table), slots_(table.slots()), out_(out), prefix_(first)
    {
        *out_++ = kClear;
    }

    void step(uint32_t byte)
    {
        const uint32_t key = prefix_ << 8 | byte;
        const uint32_t slot = StringTable::slotOf(prefix_, StringTable::byteHash(byte));
        const uint32_t entry = slots_[slot];
        // All ones when the string ends here; values are chosen by masks, as compilers turn a
        // choice between two values back into a branch.
        const uint32_t ended = uint32_t(entry >> 12 != key);
        const uint32_t mask = 0u - ended;
        *out_ = uint16_t(prefix_);
        out_ += ended;
        slots_[slot] = entry ^ ((entry ^ (key << 12 | nextCode_)) & mask);
        nextCode_ += ended;
        prefix_ = (entry & 0xfff) ^ (((entry & 0xfff) ^ byte) & mask);
        if (nextCode_ == kTableFull) {
            *out_++ = kClear;
            table_.clear();
            nextCode_ = kFirstFree;
        }
    }

    // Writes the last string's code, leaves the table empty and returns the end of the codes.
    // Before the end code a full table is cleared as anywhere else; before another stream it
    // need not be, as that stream starts with a clear code.
    uint16_t* finish(bool beforeEnd)
    {
        *out_++ = uint16_t(prefix_);
        if (++nextCode_ == kTableFull && beforeEnd)
            *out_++ = kClear;
        table_.clear();
        return out_;
    }

private:
    StringTable& table_;
    uint32_t* slots_;
    uint16_t* out_;
    uint32_t prefix_;
    uint32_t nextCode_ = kFirstFree;
};

}  // namespace

void differenceRows(uint8_t* rows, size_t bytes, size_t rowBytes, int samplesPerPixel)
{
    const size_t step = size_t(samplesPerPixel);
    constexpr size_t kBlock = 32;
    for (uint8_t* row = rows; row + rowBytes <= rows + bytes; row += rowBytes) {
        // From the end back, a block at a time: a block and the samples a pixel before it are
        // both read before the block is written, and what lies before is not written yet, so
        // the compiler may subtract a whole block in one step.
        size_t end = rowBytes;
        for (; end >= kBlock + step; end -= kBlock) {
            uint8_t block[kBlock], before[kBlock];
            std::memcpy(block, row + end - kBlock, kBlock);
            std::memcpy(before, row + end - kBlock - step, kBlock);
            for (size_t i = 0; i < kBlock; ++i)
                block[i] = uint8_t(block[i] - before[i]);
            std::memcpy(row + end - kBlock, block, kBlock);
        }
        for (size_t i = end; i-- > step;)
            row[i] = uint8_t(row[i] - row[i - step]);
    }
}

namespace {

// Codes for at most this many bytes (and the codes a stream adds) fit a stream's share of the
// code list: at most one code a byte, a clear code each time the table fills, the first one
// and one more written but not counted.
size_t codeRoom(size_t bytes)
{
    return bytes + bytes / (kTableFull - kFirstFree) + 4;
}

// The codes of `bytes` bytes at `in` as two streams, each half of the bytes, which the reader
// takes for one: the second starts with a clear code, which a reader may meet anywhere. Codes go
// to `codes` (codeRoom(bytes) + codeRoom(0) long); returns the two streams' ends. Kept out of
// line, and from GCC's copies specialised for their one caller's argument, so that the tables
// are plain references here.
#if defined(__GNUC__) && !defined(__clang__)
#define GXV_OUT_OF_LINE [[gnu::noipa]]
#else
#define GXV_OUT_OF_LINE [[gnu::noinline]]
#endif
GXV_OUT_OF_LINE std::array<uint16_t*, 2> lzwCodes(std::array<StringTable, 2>& tables, const uint8_t* in,
                                                  size_t bytes, uint16_t* codes)
{
    const size_t half = bytes / 2;
    uint16_t* const second = codes + codeRoom(half);
    if (half == 0) {
        codes[0] = kClear;
        if (bytes == 0)
            return {codes + 1, second};
        CodeStream only(tables[0], codes, in[0]);
        return {only.finish(true), second};
    }
    CodeStream a(tables[0], codes, in[0]);
    CodeStream b(tables[1], second, in[half]);
    // Stream a takes bytes 1 to half - 1, stream b half + 1 to bytes - 1, one more.
    const uint8_t* inA = in + 1;
    const uint8_t* inB = in + half + 1;
    const size_t both = half - 1;
    for (size_t i = 0; i < both; ++i) {
        a.step(inA[i]);
        b.step(inB[i]);
    }
    for (size_t i = both; i < bytes - half - 1; ++i)
        b.step(inB[i]);
    return {a.finish(false), b.finish(true)};
}

// Packs codes at the widths a reader expects: 9 bits after each clear code, one more each time
// the next code to be added would no longer fit, the reader being one code behind.
class CodePacker {
public:
    explicit CodePacker(uint8_t* out) : writer_(out) {}
    void put(const uint16_t* code, const uint16_t* end)
    {
        for (; code != end; ++code) {
            writer_.put(*code, bits_);
            if (*code == kClear) {
                bits_ = kMinBits;
                nextCode_ = kFirstFree;
            } else if (*code != kEnd && ++nextCode_ > (1u << bits_) - 1) {
                ++bits_;
            }
        }
    }
    uint8_t* flush() { return writer_.flush(); }

private:
    CodeWriter writer_;
    int bits_ = kMinBits;
    uint32_t nextCode_ = kFirstFree;
};

}  // namespace

bool lzwCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out)
{
    // Tables and code list a thread, handed down by reference: in a shared library each use of
    // a thread_local by name may cost a call that looks it up, which the loops must not pay.
    thread_local std::array<StringTable, 2> tables;
    thread_local std::vector<uint16_t> codes;
    codes.resize(codeRoom(bytes / 2) + codeRoom(bytes - bytes / 2) + 1);
    const auto [endA, endB] = lzwCodes(tables, in, bytes, codes.data());
    const uint16_t* startB = codes.data() + codeRoom(bytes / 2);
    const size_t count = size_t(endA - codes.data()) + size_t(endB - startB) + 1;
    // At most 12 bits a code and a word of slack for the writer's four-byte stores.
    out.resize(count * 3 / 2 + 16);
    CodePacker packer(out.data());
    packer.put(codes.data(), endA);
    packer.put(startB, endB);
    const uint16_t end = kEnd;
    packer.put(&end, &end + 1);
    out.resize(size_t(packer.flush() - out.data()));
    return true;
}

}  // namespace vx_doz
