/*
 * Implements the byte level of the archive: the constructors and the handling of the stream, the
 * failed state, raw reads and writes with their bounds checks, little-endian integers and the
 * length-prefixed string form. Field bytes pass through put and get, which return at once once
 * m_failed is set, so the first reason given to setFailed stays in lastError. While records are
 * open, put collects bytes in m_pending rather than writing them. get refuses to read past the
 * innermost record's end or past what the stream reports as remaining. A string's length is
 * checked against readable() before its text is allocated.
 */
#include "host/core/AArchive.h"

#include "win/WinText.h"

#include <algorithm>
#include <limits>

int AArchive::s_nCurrentVersion = 1;

namespace {

// Strings from a stream that cannot tell its length are read in pieces of this size, so a
// damaged length costs at most what the stream really holds.
constexpr size_t kStringChunk = 64 * 1024;

// Reads the bytes as little-endian 16-bit units, so an odd trailing byte is dropped. A high
// surrogate followed by a low one becomes one code point, and any other surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::string& bytes)
{
    std::string out;
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[2 * i])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[2 * i + 1])) << 8;
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // Example: the units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
            // the second unit is consumed.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        appendUtf8(char32_t(cp), out);
    }
    return out;
}

}  // namespace

AArchive::AArchive(AArchiveStream& stream, unsigned mode, int version)
    : m_stream(&stream), m_loading(mode & load), m_flushOnDelete(!(mode & bNoFlushOnDelete)),
      m_version(version)
{}

// m_stream is declared before m_ownedStream, so stream.get() is taken before the move empties
// stream.
AArchive::AArchive(std::unique_ptr<AArchiveStream> stream, unsigned mode, int version)
    : m_stream(stream.get()), m_ownedStream(std::move(stream)), m_loading(mode & load),
      m_flushOnDelete(!(mode & bNoFlushOnDelete)), m_version(version)
{}

AArchive::AArchive(unsigned mode, int version)
    : m_loading(mode & load), m_flushOnDelete(!(mode & bNoFlushOnDelete)), m_version(version)
{}

// The result of the flush is ignored here; a caller that needs to know whether the data reached
// the stream calls close or flush first.
AArchive::~AArchive()
{
    // Records still open are incomplete; they are dropped rather than written half.
    if (isStoring() && m_flushOnDelete && m_stream && !m_failed)
        m_stream->flush();
}

// --- Streams ------------------------------------------------------------------------------

int AArchive::createStream(std::unique_ptr<AArchiveStream> stream)
{
    if (!stream) {
        setFailed("no stream was given to the archive");
        return 0;
    }
    // The pending bytes of open records belong to the current stream, so switching streams now
    // would split a record.
    if (!m_records.empty()) {
        setFailed("the archive cannot change its stream while a record is open");
        return 0;
    }
    // A borrowed previous stream is flushed and then no longer used; an owned one is destroyed by
    // the assignment below.
    if (m_stream && isStoring())
        m_stream->flush();
    m_ownedStream = std::move(stream);
    m_stream = m_ownedStream.get();
    return 1;
}

int AArchive::createStream(const AArchiveStreamFactory& factory, const char* name, unsigned mode)
{
    if (!factory) {
        setFailed("no stream factory was given to the archive");
        return 0;
    }
    auto stream = factory(name ? name : "", mode);
    // Fails both when the factory gives no result and when its result holds a null stream; the
    // factory's own reason is appended when it has one.
    if (!stream || !*stream) {
        AString reason = AString::format("cannot create stream \"%s\"", name ? name : "");
        if (!stream.reason().empty())
            reason += AString(": ") + AString(stream.reason());
        setFailed(reason);
        return 0;
    }
    return createStream(std::move(*stream));
}

std::unique_ptr<AArchiveStream> AArchive::detachStream()
{
    if (!m_records.empty()) {
        setFailed("the archive cannot give up its stream while a record is open");
        return nullptr;
    }
    // A failed flush marks the archive failed, but the stream is still handed back.
    if (m_stream && isStoring() && !m_stream->flush())
        setFailed(AString("cannot write the stream: ") + AString(m_stream->lastError()));
    m_stream = nullptr;
    // Empty when the stream was borrowed, as in the first constructor.
    return std::move(m_ownedStream);
}

int AArchive::flush()
{
    // A loading archive or one without a stream has nothing to flush, so this only reports the
    // state.
    if (!m_stream || !isStoring())
        return good() ? 1 : 0;
    if (!m_stream->flush())
        setFailed(AString("cannot write the stream: ") + AString(m_stream->lastError()));
    return good() ? 1 : 0;
}

int AArchive::close()
{
    // Marking the failure first makes close return 0; the open records' bytes stay in m_pending
    // and are never written.
    if (isStoring() && !m_records.empty())
        setFailed("the archive was closed with a record still open");
    return flush();
}

void AArchive::setFailed(const char* reason)
{
    if (m_failed)
        return;
    m_failed = true;
    // A null or empty reason still leaves a non-empty lastError.
    m_error = reason && *reason ? reason : "the archive failed";
}

// --- Raw bytes ----------------------------------------------------------------------------

bool AArchive::put(const void* data, size_t size)
{
    if (m_failed)
        return false;
    if (isLoading()) {
        setFailed("the archive is reading, not writing");
        return false;
    }
    if (!m_stream) {
        setFailed("the archive has no stream");
        return false;
    }
    // A record's length is patched in at its TagEnd, so its bytes wait in m_pending until the
    // outermost record closes.
    if (!m_records.empty()) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_pending.insert(m_pending.end(), bytes, bytes + size);
    } else if (size && !m_stream->write(data, size)) {
        // m_streamBroken stops recoverToRecordEnd and arcaWriteObject from trying to make the
        // archive good again.
        m_streamBroken = true;
        std::string why = m_stream->lastError();
        setFailed(AString("cannot write the stream") + AString(why.empty() ? "" : ": " + why));
        return false;
    }
    // Counts buffered bytes too, so the position is the logical one that records are measured
    // against.
    m_position += size;
    return true;
}

int64_t AArchive::readable() const
{
    int64_t limit = -1;
    // Example: a record ending at 120, position 100 and 50 bytes left in the stream give min(20,
    // 50) = 20; with no record and a stream of unknown size the result is -1.
    if (!m_records.empty())
        limit = static_cast<int64_t>(m_records.back().end - m_position);
    const int64_t inStream = m_stream ? m_stream->remaining() : -1;
    if (inStream >= 0)
        limit = limit < 0 ? inStream : std::min(limit, inStream);
    return limit;
}

void AArchive::failRead(const char* what)
{
    setFailed(AString::format("%s at byte %llu", what, static_cast<unsigned long long>(m_position)));
}

bool AArchive::get(void* data, size_t size)
{
    if (m_failed)
        return false;
    if (isStoring()) {
        setFailed("the archive is writing, not reading");
        return false;
    }
    if (!m_stream) {
        setFailed("the archive has no stream");
        return false;
    }
    // Overrunning a record leaves m_streamBroken clear, so an enclosing object record can still be
    // skipped.
    if (!m_records.empty() && size > m_records.back().end - m_position) {
        failRead("a field runs past the end of its record");
        return false;
    }
    const int64_t inStream = m_stream->remaining();
    // Checked before reading, so a stream known to be short fails without a partial read.
    if (inStream >= 0 && static_cast<uint64_t>(inStream) < size) {
        m_streamBroken = true;
        failRead("the archive is truncated");
        return false;
    }
    const size_t got = size ? m_stream->read(data, size) : 0;
    // Advances by what was actually read, so the error below reports where the stream ran out.
    m_position += got;
    if (got < size) {
        m_streamBroken = true;
        std::string why = m_stream->lastError();
        failRead(why.empty() ? "the archive is truncated" : why.c_str());
        return false;
    }
    return true;
}

bool AArchive::skip(uint64_t size)
{
    // Goes through get so that the record and stream bounds still apply; example: 10000 bytes are
    // read as 4096, 4096 and 1808.
    uint8_t scratch[4096];
    while (size > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, sizeof scratch));
        if (!get(scratch, n))
            return false;
        size -= n;
    }
    return true;
}

int AArchive::writeBytes(const void* data, size_t size)
{
    return put(data, size) ? 1 : 0;
}

int AArchive::readBytes(void* data, size_t size)
{
    return get(data, size) ? 1 : 0;
}

// --- Integers and floating point ----------------------------------------------------------

AArchive& AArchive::writeInt(uint64_t value, int bytes)
{
    uint8_t buffer[8];
    // Low byte first: 0x1234 with bytes 2 gives 34 12. bytes must not exceed 8, the size of the
    // buffer.
    for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<uint8_t>(value >> (8 * i));
    // The result is ignored; a failure remains in m_failed for the caller to see.
    put(buffer, static_cast<size_t>(bytes));
    return *this;
}

bool AArchive::readInt(uint64_t& value, int bytes)
{
    uint8_t buffer[8];
    if (!get(buffer, static_cast<size_t>(bytes)))
        return false;
    // value is only touched after a successful read, so a failed read leaves it as it was.
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(buffer[i]) << (8 * i);
    return true;
}

// --- Strings ------------------------------------------------------------------------------

AArchive& AArchive::operator<<(const AString& v)
{
    const uint64_t length = v.str().size();
    // 0xFF in the first byte, and 0xFFFE and 0xFFFF in the 16-bit field, are escapes, hence the
    // strict bounds. Example: length 300 is written as FF 2C 01 followed by the 300 bytes.
    if (length < 0xFF) {
        writeInt(length, 1);
    } else if (length < 0xFFFE) {
        writeInt(0xFF, 1);
        writeInt(length, 2);
    } else if (length < 0xFFFFFFFFull) {
        writeInt(0xFF, 1);
        writeInt(0xFFFF, 2);
        writeInt(length, 4);
    } else {
        // Nothing is written, so the failed archive holds no half string.
        setFailed("a string is too long for the archive");
        return *this;
    }
    put(v.str().data(), v.str().size());
    return *this;
}

bool AArchive::readStringLength(uint64_t& length, bool& wide)
{
    wide = false;
    // A wide string is announced by 0xFF 0xFFFE and then carries the length again.
    for (int round = 0; round < 2; ++round) {
        uint64_t value = 0;
        if (!readInt(value, 1))
            return false;
        if (value < 0xFF) {
            length = value;
            return true;
        }
        if (!readInt(value, 2))
            return false;
        // After the wide mark the loop goes round again to read the real length, counted in 16-bit
        // units.
        if (value == 0xFFFE) {
            if (wide) {
                failRead("a string has two wide-character marks");
                return false;
            }
            wide = true;
            continue;
        }
        if (value < 0xFFFF) {
            length = value;
            return true;
        }
        if (!readInt(value, 4))
            return false;
        if (value < 0xFFFFFFFFull) {
            length = value;
            return true;
        }
        // An all-ones 32-bit field is followed by a 64-bit length, a form the writer above never
        // produces.
        if (!readInt(value, 8))
            return false;
        length = value;
        return true;
    }
    return false;
}

AArchive& AArchive::operator>>(AString& v)
{
    uint64_t length = 0;
    bool wide = false;
    if (!readStringLength(length, wide))
        return *this;
    // Keeps length * 2 from wrapping round to a small byte count.
    if (wide && length > std::numeric_limits<uint64_t>::max() / 2) {
        failRead("a string claims an impossible length");
        return *this;
    }
    const uint64_t bytes = wide ? length * 2 : length;
    const int64_t left = readable();
    // Checked before anything is allocated: a damaged length must not cost memory.
    if (left >= 0 && bytes > static_cast<uint64_t>(left)) {
        failRead(AString::format("a string claims %llu bytes but only %lld are left",
                                 static_cast<unsigned long long>(bytes), static_cast<long long>(left)));
        return *this;
    }
    // Only a stream that knows its size proves that the bytes are there; a record's claimed
    // length alone does not, so without one the text grows with the data actually read.
    std::string text;
    // The stream has confirmed through readable() that the bytes exist, so the text is allocated
    // once.
    if (m_stream && m_stream->remaining() >= 0) {
        text.resize(static_cast<size_t>(bytes));
        if (!get(text.data(), text.size()))
            return *this;
    } else {
        // Example: 200000 bytes are read as 65536, 65536, 65536 and 3392.
        uint64_t todo = bytes;
        while (todo > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(todo, kStringChunk));
            const size_t at = text.size();
            text.resize(at + n);
            if (!get(text.data() + at, n))
                return *this;
            todo -= n;
        }
    }
    // On any failed read above, v keeps its old value.
    v = wide ? AString(utf16ToUtf8(text)) : AString(std::move(text));
    return *this;
}

AArchive& AArchive::operator>>(AFilePath& v)
{
    AString text;
    *this >> text;
    // The path is assigned only after a good read.
    if (good())
        v = AFilePath(text);
    return *this;
}
