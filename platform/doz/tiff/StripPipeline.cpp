#include "doz/tiff/StripPipeline.h"

#include <algorithm>

namespace vx_doz {

StripPipeline::StripPipeline(size_t stripBytes, uint32_t firstIndex, Encode encode, Write write)
    : encode_(std::move(encode)), write_(std::move(write)), nextFill_(firstIndex), nextEncode_(firstIndex),
      nextWrite_(firstIndex), threads_([this](const gxv::Status& failure) {
          // A stage that threw stops the others as one that failed does.
          std::lock_guard lock(mutex_);
          (void)failLocked(failure.reason());
      })
{
    // Encoding is the slow stage, so it gets every core; the caller's thread and the writer
    // mostly wait on it or on the disk. Two buffers a thread keep each stage busy while the next
    // one drains.
    const int encoders = encode_ ? encoderCount() : 0;
    slots_.resize(size_t(2 * (encoders + 2)));
    for (Slot& slot : slots_)
        slot.raw.resize(stripBytes);
    try {
        threads_.start([this] { return writeLoop(); });
        for (int i = 0; i < encoders; ++i)
            threads_.start([this, i] { return encodeLoop(i); });
    } catch (...) {
        stop();  // the threads already started wait for strips that will not come
        throw;
    }
}

int StripPipeline::encoderCount()
{
    return gxv::Workers::cores();
}

StripPipeline::~StripPipeline()
{
    stop();
}

uint8_t* StripPipeline::nextBuffer()
{
    std::unique_lock lock(mutex_);
    Slot& slot = slotOf(nextFill_);
    freed_.wait(lock, [&] { return failed_ || slot.state == State::Free; });
    return failed_ ? nullptr : slot.raw.data();
}

void StripPipeline::submit(size_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        Slot& slot = slotOf(nextFill_);
        slot.index = nextFill_++;
        slot.bytes = bytes;
        slot.state = encode_ ? State::Filled : State::Ready;
    }
    (encode_ ? filled_ : ready_).notify_one();
}

gxv::Status StripPipeline::failLocked(const std::string& why)
{
    if (!failed_) {
        failed_ = true;
        error_ = why;
    }
    wakeAll();
    return gxv::Status::failure(why);
}

gxv::Status StripPipeline::encodeLoop(int encoder)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        filled_.wait(lock, [&] {
            return failed_ || (closing_ && nextEncode_ == nextFill_) || nextEncode_ != nextFill_;
        });
        if (failed_ || nextEncode_ == nextFill_)
            return {};
        // Slots fill in strip order, so the oldest unencoded strip is always filled by now.
        Slot& slot = slotOf(nextEncode_++);
        slot.state = State::Encoding;
        lock.unlock();
        const bool encoded = encode_(encoder, slot.raw.data(), slot.bytes, slot.encoded);
        lock.lock();
        slot.state = State::Ready;
        // Marked failed in the same hold of the lock, so the writer never takes the strip.
        if (!encoded)
            return failLocked("cannot compress strip " + std::to_string(slot.index));
        if (failed_)
            return {};
        ready_.notify_one();
    }
}

gxv::Status StripPipeline::writeLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        Slot& slot = slotOf(nextWrite_);
        ready_.wait(lock, [&] {
            return failed_ || (closing_ && nextWrite_ == nextFill_) ||
                   (nextWrite_ != nextFill_ && slot.state == State::Ready);
        });
        if (failed_ || nextWrite_ == nextFill_)
            return {};
        lock.unlock();
        const gxv::Status written = encode_ ? write_(slot.index, slot.encoded.data(), slot.encoded.size())
                                            : write_(slot.index, slot.raw.data(), slot.bytes);
        lock.lock();
        slot.state = State::Free;
        ++nextWrite_;
        if (!written)
            return failLocked(written.reason().empty() ? "write failed" : written.reason());
        if (failed_)
            return {};
        freed_.notify_one();
    }
}

void StripPipeline::wakeAll()
{
    freed_.notify_all();
    filled_.notify_all();
    ready_.notify_all();
}

gxv::Status StripPipeline::finish()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wakeAll();
    (void)threads_.join();  // a failure is in error_, with the stop that ended the others
    return failed_ ? gxv::Status::failure(error_) : gxv::Status();
}

void StripPipeline::stop()
{
    {
        std::lock_guard lock(mutex_);
        failed_ = true;
    }
    wakeAll();
    (void)threads_.join();
}

}  // namespace vx_doz
