#include "pxrl/HTOSeparableResample.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/HTOProgressInfo.h"
#include "resample/KernelWeights.h"
#include "work/CpuClones.h"
#include "work/Workers.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <vector>

namespace {

// Weights carry 14 fractional bits. The row blended across the source rows keeps 6 of them
// (int16 holds a Lanczos overshoot of 255 x 1.3 x 64), so the two passes round only once.
constexpr int kWeightBits = 14;
constexpr int kKeptBits = 6;
constexpr int kBandRows = 64;

#define HTO_HOT_LOOP GXV_CLONED_FOR("avx2", "default")

// The taps of one axis: output pixel d reads count source pixels from first[d] on, the same
// number for every pixel so that the blend across a row has one shape; each pixel's run of
// filter weights sits inside its window, the rest of the window weighing nothing.
struct AxisWeights {
    std::vector<int> first;
    int count = 0;
    std::vector<int16_t> weights;  // count a pixel

    AxisWeights(int sourceLength, int outputLength, HTOKernel kernel)
    {
        static_assert(gxv::KernelWeights::kShift == kWeightBits);
        const gxv::KernelWeights taps(sourceLength, outputLength,
                                      kernel == HTOKernel::Triangle ? gxv::ResampleFilter::Triangle
                                                                    : gxv::ResampleFilter::Lanczos3);
        count = taps.maxTaps();
        first.resize(size_t(outputLength));
        weights.assign(size_t(outputLength) * size_t(count), 0);
        for (int d = 0; d < outputLength; ++d) {
            // A run ends inside the source, so a window moved back from the far edge still holds it.
            const int start = std::min(taps.first(d), sourceLength - count);
            first[size_t(d)] = start;
            int16_t* w = &weights[size_t(d) * size_t(count) + size_t(taps.first(d) - start)];
            for (int j = 0; j < taps.count(d); ++j)
                w[j] = int16_t(taps.weights(d)[j]);
        }
    }
};

// The vertical blend takes source rows two at a time, so the sums are loaded and stored once for
// every two rows, and the first pair sets them rather than adding to a row cleared first.
HTO_HOT_LOOP void setRows(int32_t* __restrict sums, const uint8_t* __restrict a, int32_t wa,
                          const uint8_t* __restrict b, int32_t wb, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] = wa * int32_t(a[i]) + wb * int32_t(b[i]);
}

HTO_HOT_LOOP void addRows(int32_t* __restrict sums, const uint8_t* __restrict a, int32_t wa,
                          const uint8_t* __restrict b, int32_t wb, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] += wa * int32_t(a[i]) + wb * int32_t(b[i]);
}

HTO_HOT_LOOP void keepRow(const int32_t* __restrict sums, int16_t* __restrict out, size_t count)
{
    constexpr int32_t half = 1 << (kWeightBits - kKeptBits - 1);
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t((sums[i] + half) >> (kWeightBits - kKeptBits));
}

template <int Channels>
void blendAcross(const int16_t* row, const AxisWeights& across, uint8_t* out, int width)
{
    constexpr int shift = kWeightBits + kKeptBits;
    constexpr int32_t half = 1 << (shift - 1);
    const int taps = across.count;
    for (int x = 0; x < width; ++x, out += Channels) {
        const int16_t* w = &across.weights[size_t(x) * size_t(taps)];
        const int16_t* in = row + size_t(across.first[size_t(x)]) * Channels;
        int32_t sum[Channels] = {};
        for (int j = 0; j < taps; ++j, in += Channels)
            for (int c = 0; c < Channels; ++c)
                sum[c] += int32_t(w[j]) * in[c];
        for (int c = 0; c < Channels; ++c)
            out[c] = uint8_t(std::clamp((sum[c] + half) >> shift, 0, 255));
    }
}

#if defined(__SSE2__)
// Three samples a pixel, two taps a step: the two pixels' samples are interleaved so that one
// multiply-add of 16-bit pairs blends both taps of all three samples. Each load of a pixel takes
// four samples, the fourth (the next pixel's first, or the row's padding) landing in a lane that
// is dropped.
template <>
void blendAcross<3>(const int16_t* row, const AxisWeights& across, uint8_t* out, int width)
{
    constexpr int shift = kWeightBits + kKeptBits;
    const __m128i half = _mm_set1_epi32(1 << (shift - 1));
    const int taps = across.count;
    auto pixel = [](const int16_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
    auto weightPair = [](int16_t first, int16_t second) {
        return _mm_set1_epi32(int32_t(uint32_t(uint16_t(first)) | uint32_t(uint16_t(second)) << 16));
    };
    for (int x = 0; x < width; ++x, out += 3) {
        const int16_t* w = &across.weights[size_t(x) * size_t(taps)];
        const int16_t* in = row + size_t(across.first[size_t(x)]) * 3;
        __m128i sum = _mm_setzero_si128();
        int j = 0;
        for (; j + 2 <= taps; j += 2, in += 6)
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(pixel(in), pixel(in + 3)),
                                                    weightPair(w[j], w[j + 1])));
        if (j < taps)
            sum = _mm_add_epi32(
                sum, _mm_madd_epi16(_mm_unpacklo_epi16(pixel(in), _mm_setzero_si128()), weightPair(w[j], 0)));
        sum = _mm_srai_epi32(_mm_add_epi32(sum, half), shift);
        const __m128i words = _mm_packs_epi32(sum, sum);
        const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        out[0] = uint8_t(bytes);
        out[1] = uint8_t(bytes >> 8);
        out[2] = uint8_t(bytes >> 16);
    }
}
#endif

struct Job {
    const HTOBitmap& src;
    const HTORect& region;
    HTOBitmap& dst;
    AxisWeights down;    // across rows
    AxisWeights across;  // across columns
    int channels;
};

// Output rows [from, to), with buffers of its own so that threads share nothing they write.
void resampleRows(const Job& job, int from, int to)
{
    const size_t samples = size_t(job.region.width()) * size_t(job.channels);
    const uint8_t* origin = job.src.row(job.region.top) + size_t(job.region.left) * size_t(job.channels);
    const size_t stride = job.src.rowBytes();
    std::vector<int32_t> sums(samples);
    std::vector<int16_t> row(samples + 1);  // the last pixel's four-sample load reads one past it
    struct Tap {
        const uint8_t* row;
        int32_t weight;
    };
    std::vector<Tap> taps;
    taps.reserve(size_t(job.down.count) + 1);
    for (int y = from; y < to; ++y) {
        const int16_t* w = &job.down.weights[size_t(y) * size_t(job.down.count)];
        const uint8_t* in = origin + size_t(job.down.first[size_t(y)]) * stride;
        taps.clear();
        for (int j = 0; j < job.down.count; ++j, in += stride)
            if (w[j] != 0)
                taps.push_back({in, w[j]});
        // An odd tap pairs with the first row at weight 0.
        if (taps.size() % 2)
            taps.push_back({taps.front().row, 0});
        setRows(sums.data(), taps[0].row, taps[0].weight, taps[1].row, taps[1].weight, samples);
        for (size_t j = 2; j < taps.size(); j += 2)
            addRows(sums.data(), taps[j].row, taps[j].weight, taps[j + 1].row, taps[j + 1].weight, samples);
        keepRow(sums.data(), row.data(), samples);
        uint8_t* out = job.dst.row(y);
        switch (job.channels) {
        case 1:
            blendAcross<1>(row.data(), job.across, out, job.dst.width());
            break;
        case 3:
            blendAcross<3>(row.data(), job.across, out, job.dst.width());
            break;
        default:
            blendAcross<4>(row.data(), job.across, out, job.dst.width());
            break;
        }
    }
}

}  // namespace

int resampleSeparable(const HTOBitmap& src, const HTORect& region, HTOBitmap& dst, HTOKernel kernel,
                      HTOProgressInfo* progress)
{
    const int outH = dst.height();
    Job job{src,
            region,
            dst,
            AxisWeights(region.height(), outH, kernel),
            AxisWeights(region.width(), dst.width(), kernel),
            src.bytesPerPixel()};
    // Each band of rows is shared between the cores; a band is short enough to report
    // progress and notice a cancel often.
    const int threads = std::min(gxv::Workers::cores(), 8);
    for (int y0 = 0; y0 < outH; y0 += kBandRows * threads) {
        if (progress && progress->report(int(int64_t(y0) * 100 / outH)))
            return HTO_ERR_CANCELLED;
        const int rows = std::min(kBandRows * threads, outH - y0);
        const int share = (rows + threads - 1) / threads;
        const gxv::Status band = gxv::Workers::share((rows + share - 1) / share, [&](int part) {
            const int from = y0 + part * share;
            resampleRows(job, from, std::min(y0 + rows, from + share));
            return gxv::Status::ok();
        });
        // The rows' buffers are all the memory a band asks for.
        if (!band)
            return HTO_ERR_MEMORY;
    }
    return HTO_OK;
}
