// Lets the thread that computes an image's strips go on computing while earlier strips are
// compressed and written: filled strips pass through a small ring of buffers to encoder
// threads (when strips are compressed) and to one writer thread, which writes them in order.
// The ring is bounded, so memory stays a few strips however large the image, and a caller
// faster than the disk simply waits for a free buffer.
#pragma once

#include "work/Workers.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vx_doz {

class StripPipeline {
public:
    // Encodes (converts, compresses) `bytes` bytes at `in` into `out` (resized to the encoded
    // length), free to change `in` on the way; false when it could not, which stops the
    // pipeline. Runs on encoder threads, several strips at once: state kept between calls
    // belongs to the calling encoder, numbered 0 to encoderCount() - 1.
    using Encode = std::function<bool(int encoder, uint8_t* in, size_t bytes, std::vector<uint8_t>& out)>;
    // Writes strip `index` (`bytes` bytes at `data`) on the writer thread; a failure stops the
    // pipeline.
    using Write = std::function<gxv::Status(uint32_t index, const uint8_t* data, size_t bytes)>;

    // Encoder threads a pipeline with an encoder runs: one a core.
    static int encoderCount();

    // Strips are numbered from `firstIndex`. A null `encode` writes strips as they were filled.
    StripPipeline(size_t stripBytes, uint32_t firstIndex, Encode encode, Write write);
    ~StripPipeline();  // stops without writing what is still queued
    StripPipeline(const StripPipeline&) = delete;
    StripPipeline& operator=(const StripPipeline&) = delete;

    // The buffer (stripBytes long) for the next strip, once one is free; null when a write failed.
    uint8_t* nextBuffer();
    // Hands over the buffer from the last nextBuffer(), `bytes` of it filled.
    void submit(size_t bytes);

    // Waits until every submitted strip is written; the first failure, when a write failed.
    // Calling it again gives the same answer.
    gxv::Status finish();
    // Abandons the strips not yet written and waits for the threads to end.
    void stop();

private:
    enum class State {
        Free,
        Filled,
        Encoding,
        Ready
    };
    struct Slot {
        State state = State::Free;
        uint32_t index = 0;
        size_t bytes = 0;
        std::vector<uint8_t> raw;
        std::vector<uint8_t> encoded;
    };

    Slot& slotOf(uint32_t index) { return slots_[index % slots_.size()]; }
    gxv::Status encodeLoop(int encoder);
    gxv::Status writeLoop();
    // The first failure stops every stage; the caller holds the lock.
    gxv::Status failLocked(const std::string& why);
    void wakeAll();  // after a failure or when closing

    Encode encode_;
    Write write_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    // Each thread waits on its own condition, so a change wakes only the thread it concerns:
    // a print hands thousands of strips through the ring.
    std::condition_variable freed_;   // a slot is free to fill: the caller
    std::condition_variable filled_;  // a strip is filled: the encoders
    std::condition_variable ready_;   // a strip is ready to write: the writer
    uint32_t nextFill_;               // the strip nextBuffer() hands out next
    uint32_t nextEncode_;             // the strip the next free encoder takes
    uint32_t nextWrite_;              // the strip the writer waits for
    bool closing_ = false;            // no more strips come; drain and end
    bool failed_ = false;             // a write failed or the caller stopped; end at once
    std::string error_;
    gxv::Workers threads_;  // last: its threads end before the state they share goes
};

}  // namespace vx_doz
