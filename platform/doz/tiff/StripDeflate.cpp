// Deflate for print strips. After TIFF's predictor a photograph's strip is a stream of small,
// unrelated differences: copies of earlier strings buy almost nothing over coding each byte by
// its frequency (a strip of job A: 0.425 of its size against 0.417 for the best fast LZ77
// coder), while looking for them is what makes Deflate slow. So a strip is one block of Huffman
// codes made for its own bytes, with runs of one repeated byte (flat colour, margins, marks)
// coded as copies of the byte before, which is all a print's flat areas need.
#include "doz/tiff/StripCompression.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace vx_doz {

namespace {

static_assert(std::endian::native == std::endian::little, "the bit writer stores words as they lie");

constexpr int kSymbols = 286;  // 256 bytes, the end of the block, 29 lengths
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
// Four codes of this length fit beside the 7 bits a drain leaves in the 64-bit writer; Deflate
// allows 15, which only the rarest bytes of a strip would get.
constexpr int kMaxLiteralBits = 14;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMaxCodeLengthBits = 7;
constexpr uint32_t kMaxCopy = 258;
constexpr size_t kStoredBlock = 65535;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The length symbol (0 to 28, for 257 to 285) of every copy length.
constexpr std::array<uint8_t, kMaxCopy + 1> kLengthSymbol = [] {
    std::array<uint8_t, kMaxCopy + 1> table{};
    for (int symbol = 0; symbol < 29; ++symbol)
        for (uint32_t length = kLengthBase[size_t(symbol)];
             length < kLengthBase[size_t(symbol)] + (1u << kLengthExtra[size_t(symbol)]) &&
             length <= kMaxCopy;
             ++length)
            table[length] = uint8_t(symbol);
    return table;
}();

uint64_t load64(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Huffman code lengths for `count` symbols, none longer than `limit`. A code too long for its
// limit is made again from frequencies halved (kept above zero), which flattens the tail of rare
// symbols until it fits; the loss is a fraction of a percent, and only on strips that need it.
void codeLengths(const uint32_t* frequency, int count, int limit, uint8_t* lengths)
{
    std::array<uint32_t, kSymbols> weight{};
    std::copy(frequency, frequency + count, weight.begin());
    // A code needs two symbols; an unused one costs nothing.
    for (int symbol = 0, used = int(std::count_if(weight.begin(), weight.begin() + count,
                                                  [](uint32_t w) { return w != 0; }));
         used < 2; ++symbol)
        if (weight[size_t(symbol)] == 0) {
            weight[size_t(symbol)] = 1;
            ++used;
        }
    std::array<int, kSymbols> leaves;
    std::array<uint64_t, 2 * kSymbols> node;
    std::array<int, 2 * kSymbols> parent;
    std::array<int, 2 * kSymbols> depth;
    for (;;) {
        int n = 0;
        for (int symbol = 0; symbol < count; ++symbol)
            if (weight[size_t(symbol)] != 0)
                leaves[size_t(n++)] = symbol;
        std::sort(leaves.begin(), leaves.begin() + n, [&](int a, int b) {
            return std::pair(weight[size_t(a)], a) < std::pair(weight[size_t(b)], b);
        });
        for (int i = 0; i < n; ++i)
            node[size_t(i)] = weight[size_t(leaves[size_t(i)])];
        // Leaves come sorted and joined nodes are made in rising order, so the two lightest
        // are always at the head of one of the two queues.
        int leaf = 0, joined = n, next = n;
        const auto lightest = [&] {
            return leaf < n && (joined >= next || node[size_t(leaf)] <= node[size_t(joined)]) ? leaf++
                                                                                              : joined++;
        };
        while (next < 2 * n - 1) {
            const int a = lightest();
            const int b = lightest();
            node[size_t(next)] = node[size_t(a)] + node[size_t(b)];
            parent[size_t(a)] = parent[size_t(b)] = next++;
        }
        depth[size_t(2 * n - 2)] = 0;
        int longest = 0;
        for (int i = 2 * n - 3; i >= 0; --i) {
            depth[size_t(i)] = depth[size_t(parent[size_t(i)])] + 1;
            longest = std::max(longest, depth[size_t(i)]);
        }
        if (longest <= limit) {
            std::fill(lengths, lengths + count, uint8_t(0));
            for (int i = 0; i < n; ++i)
                lengths[leaves[size_t(i)]] = uint8_t(depth[size_t(i)]);
            return;
        }
        for (int symbol = 0; symbol < count; ++symbol)
            if (weight[size_t(symbol)] != 0)
                weight[size_t(symbol)] = (weight[size_t(symbol)] >> 1) | 1;
    }
}

// Canonical codes for the lengths, bit-reversed because Deflate sends codes first bit first
// into a stream that is otherwise filled from the least significant bit. Each entry holds the
// code in its low 16 bits and its length above.
void canonicalCodes(const uint8_t* lengths, int count, uint32_t* codes)
{
    std::array<int, kMaxCodeBits + 1> perLength{};
    for (int symbol = 0; symbol < count; ++symbol)
        ++perLength[lengths[symbol]];
    perLength[0] = 0;
    std::array<uint32_t, kMaxCodeBits + 1> nextCode{};
    for (int bits = 1, code = 0; bits <= kMaxCodeBits; ++bits) {
        code = (code + perLength[size_t(bits - 1)]) << 1;
        nextCode[size_t(bits)] = uint32_t(code);
    }
    for (int symbol = 0; symbol < count; ++symbol) {
        const int bits = lengths[symbol];
        const uint32_t code = bits ? nextCode[size_t(bits)]++ : 0;
        uint32_t reversed = 0;
        for (int bit = 0; bit < bits; ++bit)
            reversed |= ((code >> bit) & 1) << (bits - 1 - bit);
        codes[symbol] = reversed | uint32_t(bits) << 16;
    }
}

// Fills the output from the least significant bit. `put` may be called until 63 bits wait;
// `drain` stores them a whole word at a time into memory with eight bytes to spare.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    void put(uint32_t bits, int count)
    {
        buffer_ |= uint64_t(bits) << pending_;
        pending_ += count;
    }
    void put(uint32_t entry) { put(entry & 0xffff, int(entry >> 16)); }
    void drain()
    {
        std::memcpy(out_, &buffer_, sizeof buffer_);
        out_ += pending_ >> 3;
        buffer_ >>= pending_ & ~7;
        pending_ &= 7;
    }
    uint8_t* finish()
    {
        drain();
        return out_ + (pending_ ? 1 : 0);
    }

private:
    uint8_t* out_;
    uint64_t buffer_ = 0;
    int pending_ = 0;
};

struct Copy {
    uint32_t at;      // first byte copied
    uint32_t length;  // 3 to 258
};

// Runs of one byte long enough to pay for a copy: found eight bytes at a time, so runs shorter
// than 16 may stay literal, which costs little since such bytes code short anyway.
void findCopies(const uint8_t* in, size_t bytes, std::vector<Copy>& copies)
{
    copies.clear();
    size_t done = 1;  // the first byte has no byte before it to copy
    for (size_t at = 8; at + 8 <= bytes; at += 8) {
        if (load64(in + at) != load64(in + at - 1))
            continue;
        // The copy starts where the byte before is the run's, after anything copied already.
        const uint8_t value = in[at];
        size_t start = at;
        while (start - 1 >= done && in[start - 2] == value)
            --start;
        size_t end = at + 8;
        while (end < bytes && in[end] == value)
            ++end;
        for (size_t left = end - start; left >= 3;) {
            // Never leave one or two bytes a copy cannot take.
            uint32_t length = uint32_t(std::min<size_t>(left, kMaxCopy));
            if (left - length > 0 && left - length < 3)
                length -= 3;
            copies.push_back({uint32_t(start), length});
            start += length;
            left -= length;
        }
        done = end;
        at = ((end + 7) & ~size_t(7)) - 8;
    }
}

uint8_t* storedBlocks(const uint8_t* in, size_t bytes, uint8_t* out)
{
    do {
        const size_t length = std::min(bytes, kStoredBlock);
        bytes -= length;
        *out++ = bytes == 0 ? 1 : 0;
        const uint16_t len = uint16_t(length), nlen = uint16_t(~len);
        std::memcpy(out, &len, 2);
        std::memcpy(out + 2, &nlen, 2);
        std::copy(in, in + length, out + 4);  // an empty strip may have no bytes at all
        out += 4 + length;
        in += length;
    } while (bytes != 0);
    return out;
}

// The block's literal/length code: Huffman codes made for the strip's bytes and copy lengths.
struct SymbolCode {
    std::array<uint32_t, kSymbols> frequency{};
    std::array<uint8_t, kSymbols> lengths;
    std::array<uint32_t, kSymbols> codes;
    int sent = kSymbols;     // codes the header lists: up to the last one used
    uint64_t extraBits = 0;  // the copies' extra length bits and their one-bit distances
};

// Frequencies: bytes between copies, counted in four tables so that runs of one value do not
// wait on their own count.
void countSymbols(const uint8_t* in, size_t bytes, const std::vector<Copy>& copies, SymbolCode& code)
{
    std::array<std::array<uint32_t, 256>, 4> counts{};
    const auto countBytes = [&](const uint8_t* p, const uint8_t* end) {
        for (; p + 4 <= end; p += 4) {
            ++counts[0][p[0]];
            ++counts[1][p[1]];
            ++counts[2][p[2]];
            ++counts[3][p[3]];
        }
        for (; p < end; ++p)
            ++counts[0][*p];
    };
    size_t at = 0;
    for (const Copy& copy : copies) {
        countBytes(in + at, in + copy.at);
        const int symbol = kLengthSymbol[copy.length];
        ++code.frequency[size_t(257 + symbol)];
        code.extraBits += kLengthExtra[size_t(symbol)] + 1;  // and the one-bit distance
        at = copy.at + copy.length;
    }
    countBytes(in + at, in + bytes);
    for (int value = 0; value < 256; ++value)
        code.frequency[size_t(value)] = counts[0][size_t(value)] + counts[1][size_t(value)] +
                                        counts[2][size_t(value)] + counts[3][size_t(value)];
    code.frequency[kEndOfBlock] = 1;
}

SymbolCode symbolCodeFor(const uint8_t* in, size_t bytes, const std::vector<Copy>& copies)
{
    SymbolCode code;
    countSymbols(in, bytes, copies, code);
    codeLengths(code.frequency.data(), kSymbols, kMaxLiteralBits, code.lengths.data());
    canonicalCodes(code.lengths.data(), kSymbols, code.codes.data());
    while (code.lengths[size_t(code.sent - 1)] == 0)
        --code.sent;
    return code;
}

// The code lengths as Deflate's header sends them: run-length coded steps {symbol, extra value,
// extra bits}, themselves Huffman coded.
struct HeaderCode {
    struct Step {
        uint8_t symbol, extra, extraBits;
    };
    std::array<Step, kSymbols + 2> steps;
    int stepCount = 0;
    std::array<uint32_t, kCodeLengthSymbols> frequency{};
    std::array<uint8_t, kCodeLengthSymbols> lengths;
    std::array<uint32_t, kCodeLengthSymbols> codes;
    int orderCount = kCodeLengthSymbols;  // code-length lengths sent, in kCodeLengthOrder

    void add(int symbol, int extra, int extraBitsOf)
    {
        steps[size_t(stepCount++)] = {uint8_t(symbol), uint8_t(extra), uint8_t(extraBitsOf)};
        ++frequency[size_t(symbol)];
    }
};

// Runs of zeros become 17 or 18, runs of another length 16 after the length itself.
void runLengthSteps(const uint8_t* all, int count, HeaderCode& header)
{
    for (int i = 0; i < count;) {
        const uint8_t value = all[i];
        int run = 1;
        while (i + run < count && all[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min(run, 138))
                header.add(18, std::min(run, 138) - 11, 7);
            if (run >= 3)
                header.add(17, run - 3, 3), run = 0;
        } else {
            header.add(value, 0, 0), --run;
            for (; run >= 3; run -= std::min(run, 6))
                header.add(16, std::min(run, 6) - 3, 2);
        }
        for (; run > 0; --run)
            header.add(value, 0, 0);
    }
}

// The code lengths, with the distance code's two one-bit lengths (only distance 1 is used).
HeaderCode headerCodeFor(const SymbolCode& symbols)
{
    std::array<uint8_t, kSymbols + 2> all;
    std::copy(symbols.lengths.begin(), symbols.lengths.begin() + symbols.sent, all.begin());
    all[size_t(symbols.sent)] = all[size_t(symbols.sent + 1)] = 1;
    HeaderCode header;
    runLengthSteps(all.data(), symbols.sent + 2, header);
    codeLengths(header.frequency.data(), kCodeLengthSymbols, kMaxCodeLengthBits, header.lengths.data());
    canonicalCodes(header.lengths.data(), kCodeLengthSymbols, header.codes.data());
    while (header.orderCount > 4 && header.lengths[kCodeLengthOrder[size_t(header.orderCount - 1)]] == 0)
        --header.orderCount;
    return header;
}

// What the block will take, to the bit.
uint64_t blockBits(const SymbolCode& symbols, const HeaderCode& header)
{
    uint64_t bits = 3 + 5 + 5 + 4 + 3 * uint64_t(header.orderCount) + symbols.extraBits;
    for (int i = 0; i < header.stepCount; ++i)
        bits += header.lengths[header.steps[size_t(i)].symbol] + header.steps[size_t(i)].extraBits;
    for (int symbol = 0; symbol < kSymbols; ++symbol)
        bits += uint64_t(symbols.frequency[size_t(symbol)]) * symbols.lengths[size_t(symbol)];
    return bits;
}

void writeBlockHeader(BitWriter& writer, const SymbolCode& symbols, const HeaderCode& header)
{
    writer.put(1, 1);  // the last block
    writer.put(2, 2);  // dynamic Huffman codes
    writer.put(uint32_t(symbols.sent - 257), 5);
    writer.put(1, 5);  // two distance codes
    writer.put(uint32_t(header.orderCount - 4), 4);
    writer.drain();
    for (int i = 0; i < header.orderCount; ++i) {
        writer.put(header.lengths[kCodeLengthOrder[size_t(i)]], 3);
        writer.drain();
    }
    for (int i = 0; i < header.stepCount; ++i) {
        writer.put(header.codes[header.steps[size_t(i)].symbol]);
        writer.put(header.steps[size_t(i)].extra, header.steps[size_t(i)].extraBits);
        writer.drain();
    }
}

void writeBlockSymbols(BitWriter& writer, const uint32_t* codes, const uint8_t* in, size_t bytes,
                       const std::vector<Copy>& copies)
{
    const auto literals = [&](const uint8_t* p, const uint8_t* stop) {
        for (; p + 4 <= stop; p += 4) {
            writer.put(codes[p[0]]);
            writer.put(codes[p[1]]);
            writer.put(codes[p[2]]);
            writer.put(codes[p[3]]);
            writer.drain();
        }
        for (; p < stop; ++p)
            writer.put(codes[*p]);
        writer.drain();
    };
    size_t at = 0;
    for (const Copy& copy : copies) {
        literals(in + at, in + copy.at);
        const int symbol = kLengthSymbol[copy.length];
        writer.put(codes[size_t(257 + symbol)]);
        writer.put(copy.length - kLengthBase[size_t(symbol)], kLengthExtra[size_t(symbol)]);
        writer.put(0, 1);  // distance 1
        writer.drain();
        at = copy.at + copy.length;
    }
    literals(in + at, in + bytes);
    writer.put(codes[kEndOfBlock]);
}

// A buffer of the thread's own, which unlike the output vector needs no zeroing as it grows.
uint8_t* threadBuffer(size_t room)
{
    thread_local std::unique_ptr<uint8_t[]> buffer;
    thread_local size_t bufferSize = 0;
    if (bufferSize < room) {
        buffer.reset(new uint8_t[room]);
        bufferSize = room;
    }
    return buffer.get();
}

}  // namespace

bool deflateCompress(const uint8_t* in, size_t bytes, std::vector<uint8_t>& out)
{
    thread_local std::vector<Copy> copies;
    findCopies(in, bytes, copies);
    const SymbolCode symbols = symbolCodeFor(in, bytes, copies);
    const HeaderCode header = headerCodeFor(symbols);

    // A strip that would grow is stored instead, so that the output is never larger than the
    // strip and a few bytes a 64 KB.
    const uint64_t bits = blockBits(symbols, header);
    const size_t stored = bytes + 5 * std::max<size_t>(1, (bytes + kStoredBlock - 1) / kStoredBlock);
    const bool huffman = (bits + 7) / 8 < stored;

    uint8_t* const start = threadBuffer(2 + (huffman ? (bits + 7) / 8 + 8 : stored) + 4);
    start[0] = 0x78;  // Deflate with a 32 KB window
    start[1] = 0x01;  // fastest, and a multiple of 31 with the byte before
    uint8_t* end;
    if (huffman) {
        BitWriter writer(start + 2);
        writeBlockHeader(writer, symbols, header);
        writeBlockSymbols(writer, symbols.codes.data(), in, bytes, copies);
        end = writer.finish();
    } else {
        end = storedBlocks(in, bytes, start + 2);
    }
    const uint32_t sum = isal_adler32(1, in, uint64_t(bytes));
    end[0] = uint8_t(sum >> 24);
    end[1] = uint8_t(sum >> 16);
    end[2] = uint8_t(sum >> 8);
    end[3] = uint8_t(sum);
    out.assign(start, end + 4);
    return true;
}

}  // namespace vx_doz
