// What copying the same bytes in memory costs: the floor any in-memory step is measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// Seconds to memcpy `bytes` `times` times, best of three; one pair of buffers of that size, so
// the baseline itself adds little memory.
inline double memcpySeconds(size_t bytes, int times)
{
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < times; ++i) {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
