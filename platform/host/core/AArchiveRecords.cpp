// The record structure of AArchive: tags, records with their lengths, and object records.
#include "host/core/AArchive.h"

#include "host/core/AClassRegistry.h"
#include "host/core/ARoot.h"

#include <cstdio>

namespace {

// The first byte of each record start, record end and field tag; a different byte where one is
// expected is reported through describe.
constexpr uint8_t kMarkStart = 0xA1;
constexpr uint8_t kMarkEnd = 0xA2;
constexpr uint8_t kMarkField = 0xA3;

std::string describe(uint8_t marker)
{
    switch (marker) {
    case kMarkStart:
        return "a record start";
    case kMarkEnd:
        return "a record end";
    case kMarkField:
        return "a field tag";
    default:
        break;
    }
    char buffer[16];
    // A byte that is not a marker is shown in hex, for example "byte 0x41".
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", marker);
    return buffer;
}

}  // namespace

// --- Records ------------------------------------------------------------------------------

bool AArchive::expectMarker(uint8_t marker, const char* what)
{
    uint64_t found = 0;
    if (!readInt(found, 1))
        return false;
    if (found == marker)
        return true;
    // The message gives the position of the marker byte itself, and the position is then restored
    // to just after it.
    m_position -= 1;  // report the position of the marker itself
    failRead(
        AString::format("expected %s but found %s", what, describe(static_cast<uint8_t>(found)).c_str()));
    m_position += 1;
    return false;
}

bool AArchive::flushPending()
{
    if (m_pending.empty())
        return true;
    // The whole closed outermost record goes out in a single write. On failure the bytes stay
    // pending and the stream counts as broken.
    if (!m_stream->write(m_pending.data(), m_pending.size())) {
        m_streamBroken = true;
        std::string why = m_stream->lastError();
        setFailed(AString("cannot write the stream") + AString(why.empty() ? "" : ": " + why));
        return false;
    }
    m_pending.clear();
    return true;
}

int AArchive::TagStart()
{
    if (m_failed)
        return 0;
    if (isStoring()) {
        if (!m_stream) {
            setFailed("the archive has no stream");
            return 0;
        }
        Record record;
        // The +1 skips the marker byte. Example: with 10 bytes pending, the marker goes to offset
        // 10 and the length to offsets 11 to 14.
        record.lengthAt = m_pending.size() + 1;
        m_records.push_back(record);
        writeInt(kMarkStart, 1);
        writeInt(0, 4);  // the length, filled in by TagEnd
        return good() ? 1 : 0;
    }
    if (!expectMarker(kMarkStart, describe(kMarkStart).c_str()))
        return 0;
    uint64_t length = 0;
    if (!readInt(length, 4))
        return 0;
    const int64_t left = readable();
    // A length of 0 cannot hold even the TagEnd byte; a length beyond readable() is rejected
    // before the record is trusted.
    if (length < 1 || (left >= 0 && length > static_cast<uint64_t>(left))) {
        failRead(AString::format("a record claims %llu bytes but only %lld are left",
                                 static_cast<unsigned long long>(length), static_cast<long long>(left)));
        return 0;
    }
    // Example: a length of 9 read when the position is 5 gives an end of 14, and TagEnd expects
    // its marker at 13.
    m_records.push_back({m_position + length, 0});
    return 1;
}

int AArchive::TagEnd()
{
    if (m_failed)
        return 0;
    // m_floor keeps an object's arcaSerialize from closing a record that encloses it.
    if (m_records.size() <= m_floor) {
        setFailed("a record end has no matching record start");
        return 0;
    }
    if (isStoring()) {
        writeInt(kMarkEnd, 1);
        if (m_failed)
            return 0;
        const size_t lengthAt = m_records.back().lengthAt;
        // Counts everything after the length field, up to and including the end marker. Example:
        // lengthAt 11 and 20 bytes pending give 20 - 15 = 5.
        const uint64_t length = m_pending.size() - (lengthAt + 4);
        if (length > 0xFFFFFFFFull) {
            setFailed("a record is too large for the archive");
            return 0;
        }
        for (int i = 0; i < 4; ++i)
            m_pending[lengthAt + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
        m_records.pop_back();
        // Only when the outermost record closes does the buffered data reach the stream.
        if (m_records.empty() && !flushPending())
            return 0;
        return 1;
    }
    const uint64_t end = m_records.back().end;
    // Every field of the record must have been read; the end marker sits at end - 1.
    if (m_position + 1 != end) {
        failRead(AString::format("a record ends with %llu bytes unread",
                                 static_cast<unsigned long long>(end - 1 - m_position)));
        return 0;
    }
    if (!expectMarker(kMarkEnd, describe(kMarkEnd).c_str()))
        return 0;
    m_records.pop_back();
    return 1;
}

int AArchive::Tag(int n)
{
    if (m_failed)
        return 0;
    if (isStoring()) {
        writeInt(kMarkField, 1);
        // n is stored as its 32-bit two's complement, and the reader compares it back as int32_t.
        writeInt(static_cast<uint32_t>(n), 4);
        return good() ? 1 : 0;
    }
    if (!expectMarker(kMarkField, AString::format("field tag %d", n)))
        return 0;
    uint64_t found = 0;
    if (!readInt(found, 4))
        return 0;
    if (static_cast<int32_t>(found) != n) {
        // The message points at the start of the tag's value rather than at the byte after it.
        m_position -= 4;
        failRead(AString::format("expected field tag %d but found tag %d", n, static_cast<int32_t>(found)));
        m_position += 4;
        return 0;
    }
    return 1;
}

bool AArchive::isAtTagEnd()
{
    // False when storing, after a failure, or outside any record.
    return isLoading() && !m_failed && !m_records.empty() && m_position + 1 == m_records.back().end;
}

int AArchive::skipToTagEnd()
{
    if (m_failed)
        return 0;
    // Stops an object from skipping past the record of the object that encloses it.
    if (isStoring() || m_records.size() <= m_floor) {
        setFailed("there is no record to skip");
        return 0;
    }
    const uint64_t end = m_records.back().end;
    // Example: end 50 at position 40 skips 9 bytes, and TagEnd then reads the marker at 49.
    if (!skip(end - 1 - m_position))
        return 0;
    return TagEnd();
}

// --- Objects ------------------------------------------------------------------------------

void AArchive::writeNullObject()
{
    // An empty class name with version 0, which arcaReadObject reads back as null.
    TagStart();
    *this << AString();
    *this << int32_t(0);
    TagEnd();
}

int AArchive::arcaWriteObject(ARoot* object)
{
    if (m_failed)
        return 0;
    if (isLoading()) {
        setFailed("an object cannot be written to an archive that is reading");
        return 0;
    }
    if (!object) {
        writeNullObject();
        return good() ? 1 : 0;
    }
    // The depth, the size of the pending buffer and the position are snapshots, so a failed object
    // can be rolled back to them.
    const size_t depth = m_records.size();
    const size_t startAt = m_pending.size();
    const uint64_t startPosition = m_position;
    if (!TagStart())
        return 0;
    const AString className = object->getClassName();
    *this << className;
    *this << int32_t(object->getVersion());

    const size_t floor = m_floor;
    // Only records opened inside the object's own record can be closed by its arcaSerialize.
    m_floor = depth + 1;
    const int result = good() ? object->arcaSerialize(*this) : 0;
    m_floor = floor;

    if (result && good() && m_records.size() == depth + 1)
        return TagEnd();
    // Once the stream itself has failed, there is no good archive left to roll back to.
    if (m_streamBroken)
        return 0;
    // Nothing of the record has reached the stream yet: take it back and leave a null record,
    // so a document that goes on being written stays readable.
    AString reason =
        m_failed ? m_error
                 : AString(m_records.size() != depth + 1 ? "it left a record open" : "it reported a failure");
    m_skipped.push_back(
        AString::format("object of class \"%s\" was not written: %s", className.c_str(), reason.c_str()));
    // The record is still open, so all its bytes are still in m_pending and can be truncated off.
    m_pending.resize(startAt);
    m_records.resize(depth);
    m_position = startPosition;
    // The failure is cleared so that the null record can be written in place of the object.
    m_failed = false;
    m_error.Empty();
    writeNullObject();
    return 0;
}

bool AArchive::recoverToRecordEnd(size_t depth, const AString& reason)
{
    // Nothing can be skipped when the stream is broken or the record at depth is already closed.
    if (m_streamBroken || m_records.size() <= depth)
        return false;
    const uint64_t end = m_records[depth].end;
    // Drops the records the object opened inside its own, so that only the object record remains.
    m_records.resize(depth + 1);
    const AString error = m_error;
    // The failure is cleared so that skip and expectMarker can read; if they fail, the archive
    // stays failed with their reason.
    m_failed = false;
    m_error.Empty();
    // False only when the end marker has already been consumed.
    if (m_position + 1 <= end) {
        if (!skip(end - 1 - m_position) || !expectMarker(kMarkEnd, describe(kMarkEnd).c_str())) {
            return false;
        }
    }
    m_records.resize(depth);
    m_skipped.push_back(reason + AString(": ") + error);
    return true;
}

ARoot* AArchive::arcaReadObject()
{
    if (m_failed)
        return nullptr;
    if (isStoring()) {
        setFailed("an object cannot be read from an archive that is writing");
        return nullptr;
    }
    const size_t depth = m_records.size();
    if (!TagStart())
        return nullptr;
    AString className;
    int32_t version = 0;
    *this >> className >> version;
    // A damaged class name or version is skipped together with its whole record, so the next
    // object can still be read.
    if (m_failed) {
        recoverToRecordEnd(depth, "damaged object record");
        return nullptr;
    }
    if (className.IsEmpty()) {
        TagEnd();
        return nullptr;
    }
    // An unknown class is skipped whole through its record length, and the archive stays good.
    ARoot* object = AClassRegistry::create(className.c_str());
    if (!object) {
        if (skipToTagEnd())
            m_skipped.push_back(AString::format("object of unknown class \"%s\" skipped", className.c_str()));
        return nullptr;
    }

    // Saving and restoring these lets nested objects read with their own version while the
    // enclosing object gets its own back afterwards.
    const size_t floor = m_floor;
    const int objectVersion = m_objectVersion;
    m_floor = depth + 1;
    m_objectVersion = version;
    const int result = object->arcaSerialize(*this);
    m_floor = floor;
    m_objectVersion = objectVersion;

    if (m_failed || m_records.size() != depth + 1) {
        delete object;
        if (!m_failed)
            setFailed("the object left a record open");
        recoverToRecordEnd(depth,
                           AString::format("damaged record of class \"%s\" skipped", className.c_str()));
        return nullptr;
    }
    // The object is kept even when arcaSerialize returned 0; the caller sees that result through
    // getLastObjectResult.
    m_lastObjectResult = result;
    // Fields a newer writer added after the ones this reader knows are passed over.
    if (!(isAtTagEnd() ? TagEnd() : skipToTagEnd())) {
        delete object;
        return nullptr;
    }
    return object;
}
