// AArchive: the host's binary archive, the one format of documents, tool settings and the
// streams of job files. An archive either stores (writes) or loads (reads) and has the same
// calls in both directions, so an object's arcaSerialize is one function for both.
//
// Encoding, all little-endian:
//   integers        as their width (int32, uint32, int64, ...); doubles as 8-byte IEEE 754
//   AString         the classic archive string form: one length byte when the length is below
//                   0xFF; else 0xFF and a 16-bit length when below 0xFFFE; else 0xFF, 0xFFFF
//                   and a 32-bit length; then the bytes. (0xFFFE in the 16-bit field marks a
//                   wide-character string, which is read and turned into UTF-8.)
//   AFilePath       its text, as an AString
//   TagStart()      0xA1, then the uint32 byte length of the rest of the record up to and
//                   including its TagEnd marker, so a reader can skip a record it cannot read
//   TagEnd()        0xA2
//   Tag(n)          0xA3, then n as int32
//   object          a record: TagStart, class name, int32 class version, the object's own
//                   arcaSerialize, TagEnd; a null object has an empty class name.
//
// Reading never trusts the bytes: every read checks what is left in the stream and in the
// enclosing record, lengths are checked before anything is allocated, and a failed read puts
// the archive into a failed state with a reason (lastError) in which every further call
// fails. A damaged object record is skipped as a whole when the stream still holds the rest
// of it, so the objects after it can be read.
#pragma once

#include "host/core/AArchiveStream.h"
#include "host/core/AFilePath.h"
#include "host/core/AString.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class ARoot;
class ADocument;

class AArchive {
public:
    // Mode flags in the classic values; the two no-op flags are accepted for the callers that
    // pass them.
    enum : unsigned {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4,
    };

    // The archive format version written by this host.
    static int s_nCurrentVersion;

    // An archive over stream, which must outlive the archive.
    AArchive(AArchiveStream& stream, unsigned mode, int version = s_nCurrentVersion);
    // An archive that owns its stream.
    AArchive(std::unique_ptr<AArchiveStream> stream, unsigned mode, int version = s_nCurrentVersion);
    // An archive without a stream yet: createStream gives it one (as the host's archive over a
    // stream file without a stream). Reads and writes fail until then.
    explicit AArchive(unsigned mode, int version = s_nCurrentVersion);
    // Flushes a storing archive's stream unless bNoFlushOnDelete was given.
    ~AArchive();

    AArchive(const AArchive&) = delete;
    AArchive& operator=(const AArchive&) = delete;

    bool isStoring() const { return !m_loading; }
    bool isLoading() const { return m_loading; }
    int getVersion() const { return m_version; }

    // --- Streams --------------------------------------------------------------------------
    // Makes the archive read or write stream from now on (owned). The previous stream, if
    // any, is flushed and released. Returns 1, or 0 when stream is null.
    int createStream(std::unique_ptr<AArchiveStream> stream);
    // Asks factory for the stream called name with a layer-defined mode and attaches it;
    // 0 with the reason in lastError when the factory cannot make it.
    int createStream(const AArchiveStreamFactory& factory, const char* name, unsigned mode);
    // Flushes the current stream and hands it back (null when the archive does not own it);
    // the archive then has no stream. Fails (null, failed state) while a record is open.
    std::unique_ptr<AArchiveStream> detachStream();
    // Flushes what has been written so far to the stream; 0 on failure.
    int flush();
    // Flushes; 0 when the archive has failed or the flush did.
    int close();

    // --- State ----------------------------------------------------------------------------
    bool isFailed() const { return m_failed; }
    bool good() const { return !m_failed; }
    // Why the archive failed; empty while it has not.
    const AString& lastError() const { return m_error; }
    // Puts the archive into the failed state with reason (the first reason is kept).
    void setFailed(const char* reason);

    // The document being read or written, for objects that need it (e.g. to find files
    // beside the document); null when none was set.
    ADocument* getDocument() const { return m_document; }
    void setDocument(ADocument* document) { m_document = document; }

    // --- Record structure -----------------------------------------------------------------
    // Each returns 1, or 0 when the archive failed (in loading mode: when the marker read is
    // not the one expected).
    int TagStart();
    int TagEnd();
    int Tag(int n);
    // Loading: skips the rest of the current record, up to and including its TagEnd. For
    // readers that meet fields they do not know (a newer writer).
    int skipToTagEnd();
    // Loading: true when the next byte closes the current record.
    bool isAtTagEnd();
    // Depth of records opened and not yet closed.
    int getTagDepth() const { return static_cast<int>(m_records.size()); }

    // --- Values ---------------------------------------------------------------------------
    // Every number the archive stores takes the width of its type, little-endian (bool one
    // byte, 0 or 1; float and double their IEEE 754 bits). Only these exact types are taken, so
    // a char, an enum or a long double must say which width it is stored in rather than
    // silently taking one.
    template <typename T>
    static constexpr bool isStoredNumber =
        std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
        std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
        std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, bool> ||
        std::is_same_v<T, float> || std::is_same_v<T, double>;

    template <typename T>
    requires isStoredNumber<T> AArchive& operator<<(T v) { return writeInt(bitsOf(v), sizeof(T)); }

    // A failed read leaves v as it was.
    template <typename T>
    requires isStoredNumber<T> AArchive& operator>>(T& v)
    {
        uint64_t raw = 0;
        if (readInt(raw, sizeof(T)))
            v = fromBits<T>(raw);
        return *this;
    }

    AArchive& operator<<(const AString& v);
    AArchive& operator<<(const char* v) { return *this << AString(v); }
    AArchive& operator<<(const AFilePath& v) { return *this << AString(v.str()); }

    AArchive& operator>>(AString& v);
    AArchive& operator>>(AFilePath& v);

    // Stores or loads value, whichever the direction is; 1 while the archive is good.
    template <typename T>
    int exchange(T& value)
    {
        if (isStoring())
            *this << value;
        else
            *this >> value;
        return good() ? 1 : 0;
    }

    // Raw bytes, no length: for callers that wrote the length themselves. Loading refuses
    // sizes beyond what is left.
    int writeBytes(const void* data, size_t size);
    int readBytes(void* data, size_t size);

    // --- Objects --------------------------------------------------------------------------
    // Writes object (null allowed) as a record with its class name and version. When the
    // object's arcaSerialize returns 0 or leaves a record open, what it wrote is taken back
    // and a null record stands in its place, so the archive stays readable; the result is 0.
    int arcaWriteObject(ARoot* object);
    // Reads one object record and creates the object by class name through AClassRegistry.
    // Null for a null record, for a class no loaded module provides and for a damaged record
    // that could be skipped (the archive stays good; see getSkippedObjects); null with the
    // archive failed when the stream itself is unusable. The caller owns the object.
    ARoot* arcaReadObject();
    // The class version stored with the object being read (for its arcaSerialize).
    int getObjectVersion() const { return m_objectVersion; }
    // The arcaSerialize result of the last object read (1 done, 0 the object said it failed).
    int getLastObjectResult() const { return m_lastObjectResult; }
    // One line per object record that was skipped while reading (or replaced by a null record
    // while writing), with the reason.
    const std::vector<AString>& getSkippedObjects() const { return m_skipped; }

    // Bytes read or written through this archive so far.
    uint64_t getPosition() const { return m_position; }

private:
    struct Record {
        uint64_t end = 0;     // loading: position just past the record's TagEnd marker
        size_t lengthAt = 0;  // storing: offset of the length field in m_pending
    };

    // A number's bits as stored, and back: integers by value (signed ones in two's
    // complement), bool as 0 or 1, floating point by its IEEE 754 bits.
    template <typename T>
    static uint64_t bitsOf(T v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<uint32_t>(v);
        else if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<uint64_t>(v);
        else
            return static_cast<std::make_unsigned_t<T>>(v);
    }
    template <typename T>
    static T fromBits(uint64_t raw)
    {
        if constexpr (std::is_same_v<T, bool>)
            return raw != 0;
        else if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<float>(static_cast<uint32_t>(raw));
        else if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<double>(raw);
        else
            return static_cast<T>(raw);
    }

    AArchive& writeInt(uint64_t value, int bytes);
    bool readInt(uint64_t& value, int bytes);
    bool put(const void* data, size_t size);
    bool get(void* data, size_t size);
    bool skip(uint64_t size);
    // Bytes the reader may still consume: bounded by the innermost record and the stream;
    // -1 when neither bounds it.
    int64_t readable() const;
    bool expectMarker(uint8_t marker, const char* what);
    bool readStringLength(uint64_t& length, bool& wide);
    bool flushPending();
    void failRead(const char* what);
    // After a failure inside the object record at depth, skips to that record's end when the
    // stream still holds it; true when the archive could be made good again.
    bool recoverToRecordEnd(size_t depth, const AString& reason);
    void writeNullObject();

    AArchiveStream* m_stream = nullptr;
    std::unique_ptr<AArchiveStream> m_ownedStream;
    bool m_loading = false;
    bool m_flushOnDelete = true;
    int m_version = 0;
    ADocument* m_document = nullptr;

    bool m_failed = false;
    bool m_streamBroken = false;  // the stream ended early or failed: nothing can be recovered
    AString m_error;

    uint64_t m_position = 0;
    std::vector<Record> m_records;
    // Storing: the bytes of the records still open, written out when the outermost closes,
    // because each record's length is known only at its end.
    std::vector<uint8_t> m_pending;

    // Records below this depth belong to an enclosing object record; the object being read or
    // written may not close them.
    size_t m_floor = 0;
    int m_objectVersion = 0;
    int m_lastObjectResult = 1;
    std::vector<AString> m_skipped;
};
