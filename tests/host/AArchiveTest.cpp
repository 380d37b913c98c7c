/*
 * Exercises AArchive, which stores and loads values, strings and registered objects through an
 * attached stream: an in-memory AByteStream that knows its size, an OpaqueStream that does not, or
 * an AFileStream. Numbers keep fixed little-endian widths, and strings use length prefixes that
 * grow with the length. Objects go through the class registry inside records, which TagStart
 * opens, Tag marks field by field and TagEnd closes. A failed read or write leaves the archive in
 * a lasting failed state with a reason in lastError. An unknown class, a damaged child record or
 * an object that fails to write is instead skipped and listed in getSkippedObjects. bytesOf and
 * documentBytes build the stored bytes that the load tests read back.
 */
#include "ArchiveTestClasses.h"
#include "support/TempFolder.h"

#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"
#include "host/core/AFileStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs the callback against a store-mode archive over memory and takes the bytes only after
// close(). A failing close is reported with its reason, but the bytes are still returned.
std::vector<uint8_t> bytesOf(const std::function<void(AArchive&)>& write)
{
    AByteStream stream;
    AArchive ar(stream, AArchive::store);
    write(ar);
    EXPECT_TRUE(ar.close()) << ar.lastError().c_str();
    return stream.bytes();
}

// Gives the stored bytes for a string of length copies of 'x': the length header, then the
// characters. The string-form test relies on this layout to cut the header off by dropping the
// last length bytes.
const auto stringBytes = [](size_t length) -> std::vector<uint8_t> {
    return bytesOf([&](AArchive& ar) { ar << AString(std::string(length, 'x')); });
};

std::unique_ptr<TestShape> makeShape(const char* name, double x, int32_t count)
{
    auto shape = std::make_unique<TestShape>();
    shape->name = name;
    shape->x = x;
    shape->count = count;
    return shape;
}

// Writes three top-level objects: a group holding two shapes, a null object and a lone shape. The
// test classes are registered first so that loading can create them again. Several tests read
// these bytes back, cut them short or damage them.
std::vector<uint8_t> documentBytes()
{
    registerArchiveTestClasses();
    auto group = std::make_unique<TestGroup>();
    group->children.push_back(makeShape("first", 1.5, 3));
    group->children.push_back(makeShape("second", -2.25, 9));
    auto shape = makeShape("alone", 0.125, 1);
    return bytesOf([&](AArchive& ar) {
        ar.arcaWriteObject(group.get());
        ar.arcaWriteObject(nullptr);
        ar.arcaWriteObject(shape.get());
    });
}

}  // namespace

TEST(AArchiveTest, EveryValueTypeRoundTrips)
{
    const std::string longText(70000, 'q');
    // The 70000-character string is longer than any 16-bit length can hold. -0.0 is included
    // because it compares equal to 0.0, so it is checked afterwards by its sign bit.
    const auto bytes = bytesOf([&](AArchive& ar) {
        ar << int8_t(-5) << uint8_t(250) << int16_t(-30000) << uint16_t(65000);
        ar << int32_t(-2000000000) << uint32_t(4000000000u) << int64_t(-9000000000000LL)
           << uint64_t(18000000000000000000ULL) << true << 1.25f << -0.0 << 3.141592653589793;
        ar << std::numeric_limits<double>::infinity() << AString() << AString("h\xe9llo")
           << AString(longText);
        ar << AFilePath("C:\\Packages\\demo.vxv");
    });

    AByteStream in(bytes);
    AArchive ar(in, AArchive::load);
    std::tuple<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, bool, float, double>
        got;
    // Reads must follow the write order exactly. The binding names the tuple's slots, so a single
    // comparison covers all eleven plain values.
    auto& [i8, u8, i16, u16, i32, u32, i64, u64, flag, f, pi] = got;
    double negZero, inf;
    AString empty, accented, longString;
    AFilePath path;
    // The doubles come back in the order they were written: -0.0, then pi, then infinity.
    ar >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> flag >> f >> negZero >> pi >> inf;
    ar >> empty >> accented >> longString >> path;
    EXPECT_EQ(got,
              std::tuple(int8_t(-5), uint8_t(250), int16_t(-30000), uint16_t(65000), -2000000000, 4000000000u,
                         -9000000000000LL, 18000000000000000000ULL, true, 1.25f, 3.141592653589793));
    EXPECT_TRUE(std::signbit(negZero) && std::isinf(inf) && empty.IsEmpty());
    EXPECT_EQ(std::tuple(accented.str(), longString.str(), path.str()),
              std::tuple(std::string("h\xe9llo"), longText, std::string("C:\\Packages\\demo.vxv")));
    EXPECT_TRUE(ar.good()) << ar.lastError().c_str();
    // No bytes left means the reader consumed exactly what the writer produced.
    EXPECT_EQ(in.remaining(), 0);
}

// The bytes stored files hold for each number type: each type's own width, little-endian.
TEST(AArchiveTest, EveryNumberTypeHasItsStoredBytes)
{
    using Bytes = std::vector<uint8_t>;
    // Each row writes one value into a fresh archive and compares the exact bytes. For example,
    // 0x01020304 is stored lowest byte first as 04 03 02 01, and 1.0f, whose IEEE bit pattern is
    // 0x3F800000, is stored as 00 00 80 3F.
    const std::vector<std::pair<std::function<void(AArchive&)>, Bytes>> table = {
        {[](AArchive& ar) { ar << int8_t(-2); }, {0xFE}},
        {[](AArchive& ar) { ar << uint8_t(0x81); }, {0x81}},
        {[](AArchive& ar) { ar << int16_t(-2); }, {0xFE, 0xFF}},
        {[](AArchive& ar) { ar << uint16_t(0x0102); }, {0x02, 0x01}},
        {[](AArchive& ar) { ar << int32_t(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {[](AArchive& ar) { ar << uint32_t(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
        {[](AArchive& ar) { ar << int64_t(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {[](AArchive& ar) { ar << uint64_t(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {[](AArchive& ar) { ar << true << false; }, {0x01, 0x00}},
        {[](AArchive& ar) { ar << 1.0f; }, {0, 0, 0x80, 0x3F}},
        {[](AArchive& ar) { ar << -2.0; }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
    };
    for (size_t row = 0; row < table.size(); ++row)
        EXPECT_EQ(bytesOf(table[row].first), table[row].second) << "row " << row;

    // Any nonzero byte reads as true, as older writers may have stored it.
    AByteStream in(Bytes{0x02});
    AArchive ar(in, AArchive::load);
    bool flag = false;
    ar >> flag;
    EXPECT_TRUE(flag && ar.good());
}

// A string read back from bytes, and whether the archive stayed good.
std::pair<bool, std::string> readString(std::vector<uint8_t> bytes)
{
    // This archive owns its stream through the unique_ptr, so nothing outside the helper has to
    // keep the bytes alive.
    AArchive ar(std::make_unique<AByteStream>(std::move(bytes)), AArchive::load);
    AString s;
    ar >> s;
    return {ar.good(), s.str()};
}

TEST(AArchiveTest, StringsUseTheClassicLengthForms)
{
    // 0xFFFE in the 16-bit field would announce a wide string, so it takes the 32-bit form.
    // clang-format off
    const std::vector<std::pair<size_t, std::vector<uint8_t>>> forms = {
        {0, {0x00}}, {0xFE, {0xFE}}, {0xFF, {0xFF, 0xFF, 0x00}}, {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}}};
    // clang-format on
    for (const auto& [length, header] : forms) {
        // Traced: 0xFE fits in the single byte. 0xFF takes the escape 0xFF followed by the 16-bit
        // value 00FF, giving FF FF 00. 0x10000 is too big for 16 bits, so it is 0xFF, then FF FF,
        // then the 32-bit value 00 00 01 00.
        const auto bytes = stringBytes(length);
        // The header is every byte before the final length characters.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end() - long(length)), header) << length;
        EXPECT_EQ(readString(bytes), std::pair(true, std::string(length, 'x'))) << length;
    }
    // Wide strings of other writers are read as UTF-8.
    EXPECT_EQ(readString({0xFF, 0xFE, 0xFF, 0x03, 'h', 0, 0xE9, 0, 0xAC, 0x20}),
              std::pair(true, std::string("h\xc3\xa9\xe2\x82\xac")));
}

TEST(AArchiveTest, ObjectsRoundTripThroughTheRegistry)
{
    AByteStream in(documentBytes());
    AArchive ar(in, AArchive::load);
    // Objects come back in the order they were written, and the caller owns each one. The null
    // written in the middle reads back as nullptr.
    std::unique_ptr<ARoot> group(ar.arcaReadObject());
    std::unique_ptr<ARoot> none(ar.arcaReadObject());
    std::unique_ptr<ARoot> alone(ar.arcaReadObject());
    ASSERT_TRUE(ar.good()) << ar.lastError().c_str();
    EXPECT_EQ(none, nullptr);

    auto* g = dynamic_cast<TestGroup*>(group.get());
    ASSERT_TRUE(g && g->children.size() == 2u);
    auto *second = dynamic_cast<TestShape*>(g->children[1].get()), *a = dynamic_cast<TestShape*>(alone.get());
    ASSERT_TRUE(second && a);
    EXPECT_EQ(std::tuple(second->name, second->x, second->count, second->seenVersion, a->name),
              std::tuple(AString("second"), -2.25, 9, 7, AString("alone")));
    // No bytes remaining shows that the nested children were consumed completely.
    EXPECT_EQ(in.remaining(), 0);
}

// Also through a stream that cannot tell how much is left.
TEST(AArchiveTest, EveryPrefixOfAValidArchiveFailsCleanly)
{
    const auto full = documentBytes();
    // Every length from 0 up to one byte short of the whole must leave the archive failed with a
    // reason, on both kinds of stream.
    for (bool sized : {true, false})
        for (size_t n = 0; n < full.size(); ++n) {
            // Both streams hold only the first n bytes. OpaqueStream cannot tell how much is left,
            // so the archive learns of the end only by reading into it.
            AByteStream bytes(full.data(), n);
            OpaqueStream opaque(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
            // The casts give the conditional the single type AArchiveStream&.
            AArchive ar(sized ? static_cast<AArchiveStream&>(bytes) : opaque, AArchive::load);
            for (int i = 0; i < 3; ++i)
                delete ar.arcaReadObject();
            EXPECT_TRUE(ar.isFailed()) << "prefix of " << n << " bytes";
            EXPECT_FALSE(ar.lastError().IsEmpty());
        }
}

TEST(AArchiveTest, HugeClaimedLengthsFailWithoutAllocating)
{
    // A string claiming 2^62 bytes: refused before any allocation when the size is known...
    const std::vector<uint8_t> huge{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,  0,
                                    0,    0,    0,    0,    0,    0x40, 'a',  'b'};
    AArchive sized(std::make_unique<AByteStream>(huge), AArchive::load);
    AString s, kept = "kept";
    // With the stream size known, the 2^62 claim exceeds the bytes left, so the read fails before
    // allocating and the reason mentions "claims".
    sized >> s;
    EXPECT_TRUE(sized.isFailed());
    EXPECT_NE(sized.lastError().Find("claims"), -1) << sized.lastError().c_str();
    // ...and read only as far as the data goes when it is not.
    AArchive opaque(std::make_unique<OpaqueStream>(huge), AArchive::load);
    // Without a size the read fails only when the data runs out, and the target string keeps its
    // previous value.
    opaque >> kept;
    EXPECT_EQ(std::pair(opaque.isFailed(), kept), std::pair(true, AString("kept")));
    // A record's claimed length is no proof that its bytes exist when the stream size is
    // unknown: a string inside it still grows only with the data read.
    AArchive inRecord(std::make_unique<OpaqueStream>(std::vector<uint8_t>{
                          0xA1, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x'}),
                      AArchive::load);
    // On the stream without a size, the record start is accepted because nothing contradicts its
    // claimed length. The string inside it then fails only when its data runs out.
    EXPECT_EQ(inRecord.TagStart(), 1);
    inRecord >> s;
    EXPECT_TRUE(inRecord.isFailed());
    // A record claiming more than the archive holds.
    AArchive record(std::make_unique<AByteStream>(std::vector<uint8_t>{0xA1, 0xFF, 0xFF, 0xFF, 0x7F, 0xA2}),
                    AArchive::load);
    // Here the stream's size is known: it holds six bytes, and the claimed length exceeds what
    // follows, so the record start itself fails.
    EXPECT_EQ(record.TagStart(), 0);
    EXPECT_TRUE(record.isFailed());
}

TEST(AArchiveTest, WrongMarkersFailWithAReasonAndTheFailureSticks)
{
    const auto bytes = bytesOf([](AArchive& ar) {
        ar.Tag(1);
        ar << int32_t(5);
    });
    AArchive ar(std::make_unique<AByteStream>(bytes), AArchive::load);
    // Tag 1 is stored but tag 2 is asked for, so Tag returns 0 and the reason names both tags.
    EXPECT_EQ(ar.Tag(2), 0);
    EXPECT_NE(ar.lastError().Find("expected field tag 2 but found tag 1"), -1) << ar.lastError().c_str();
    int32_t v = 77;
    // After that failure nothing more is read: v keeps 77, and even a record start is refused.
    ar >> v;
    EXPECT_EQ(std::pair(v, ar.TagStart()), std::pair(77, 0));

    AArchive ar2(std::make_unique<AByteStream>(bytes), AArchive::load);
    // These bytes begin with a field tag rather than a record start, so TagStart fails.
    EXPECT_EQ(ar2.TagStart(), 0);
    EXPECT_NE(ar2.lastError().Find("expected a record start but found a field tag"), -1);
}

TEST(AArchiveTest, RecordsMustBeReadToTheirEndUnlessSkipped)
{
    const auto bytes = bytesOf([](AArchive& ar) {
        ar.TagStart();
        ar.Tag(1);
        ar << 2.5;
        ar.Tag(2);
        ar << AString("newer field");
        ar.TagEnd();
        ar << int32_t(99);
    });
    // An archive of bytes with its first record opened and its first field read.
    auto afterFirstField = [&] {
        auto ar = std::make_unique<AArchive>(std::make_unique<AByteStream>(bytes), AArchive::load);
        double d = 0;
        ar->TagStart();
        ar->Tag(1);
        *ar >> d;
        EXPECT_EQ(d, 2.5);
        return ar;
    };
    auto unread = afterFirstField();
    // Closing the record while field 2 is still unread is an error, and the reason mentions the
    // unread data.
    EXPECT_EQ(unread->TagEnd(), 0);
    EXPECT_NE(unread->lastError().Find("unread"), -1);
    auto skipped = afterFirstField();
    int32_t after = 0;
    // skipToTagEnd discards the rest of the record and leaves the stream at the int32 written
    // after it.
    EXPECT_EQ(skipped->skipToTagEnd(), 1);
    *skipped >> after;
    EXPECT_EQ(std::pair(skipped->good(), after), std::pair(true, 99));
    // Reading past the end of a record is refused even when the stream has more.
    auto past = afterFirstField();
    AString s;
    int32_t beyond = 0;
    past->Tag(2);
    *past >> s >> beyond;
    EXPECT_EQ(std::pair(past->isFailed(), beyond), std::pair(true, 0));
    EXPECT_NE(past->lastError().Find("past the end of its record"), -1) << past->lastError().c_str();
}

TEST(AArchiveTest, UnknownClassesAndNewerFieldsAreSkipped)
{
    registerArchiveTestClasses();
    // Foreign reports a class name that was never registered, so its object cannot be created on
    // load.
    struct Foreign : TestShape {
        const AString& getClassName() const override
        {
            static const AString n("FromAnotherModule");
            return n;
        }
    };
    Foreign foreign;
    TestShapeV2 newer;
    newer.name = "newer";
    auto last = makeShape("last", 4.0, 4);
    const auto bytes = bytesOf([&](AArchive& ar) {
        ar.arcaWriteObject(&foreign);
        ar.arcaWriteObject(&newer);
        ar.arcaWriteObject(last.get());
    });

    AArchive ar(std::make_unique<AByteStream>(bytes), AArchive::load);
    // The unknown class reads as nullptr without failing the archive, and reading continues with
    // the next object.
    EXPECT_EQ(ar.arcaReadObject(), nullptr);
    std::unique_ptr<ARoot> second(ar.arcaReadObject());
    std::unique_ptr<ARoot> third(ar.arcaReadObject());
    ASSERT_TRUE(ar.good()) << ar.lastError().c_str();
    auto *newer2 = dynamic_cast<TestShape*>(second.get()), *last2 = dynamic_cast<TestShape*>(third.get());
    ASSERT_TRUE(newer2 && last2);
    EXPECT_EQ(std::pair(newer2->name, last2->name), std::pair(AString("newer"), AString("last")));
    // Only the foreign class is listed as skipped, even though the newer shape also carries fields
    // this reader does not know.
    ASSERT_EQ(ar.getSkippedObjects().size(), 1u);
    EXPECT_NE(ar.getSkippedObjects()[0].Find("FromAnotherModule"), -1);
}

TEST(AArchiveTest, ADamagedChildRecordIsSkippedAndItsSiblingsSurvive)
{
    auto bytes = documentBytes();
    // Damage the first child's first field tag (0xA3, then 1 as int32).
    const std::vector<uint8_t> tag1{0xA3, 1, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), tag1.begin(), tag1.end());
    ASSERT_NE(at, bytes.end());
    // Changing the stored tag value from 1 to 5 makes that child's record fail its tag check.
    at[1] = 5;

    AArchive ar(std::make_unique<AByteStream>(bytes), AArchive::load);
    std::unique_ptr<ARoot> group(ar.arcaReadObject());
    // Reads and discards the null object stored between the group and the lone shape.
    delete ar.arcaReadObject();
    std::unique_ptr<ARoot> alone(ar.arcaReadObject());
    ASSERT_TRUE(ar.good()) << ar.lastError().c_str();
    auto* g = dynamic_cast<TestGroup*>(group.get());
    // The damaged child is dropped and the group keeps only "second". The archive stays good, and
    // one skip names TestShape.
    ASSERT_TRUE(g && g->children.size() == 1u);
    EXPECT_EQ(dynamic_cast<TestShape*>(g->children[0].get())->name, "second");
    EXPECT_NE(alone, nullptr);
    ASSERT_EQ(ar.getSkippedObjects().size(), 1u);
    EXPECT_NE(ar.getSkippedObjects()[0].Find("TestShape"), -1);
}

TEST(AArchiveTest, AnObjectThatFailsToWriteLeavesANullRecord)
{
    registerArchiveTestClasses();
    struct Failing : TestShape {
        int arcaSerialize(AArchive& ar) override
        {
            ar.TagStart();
            ar.Tag(1);
            ar << AString("half written");
            return 0;  // leaves its record open, as an unloaded object does
        }
    };
    Failing failing;
    auto after = makeShape("after", 1.0, 2);
    const auto bytes = bytesOf([&](AArchive& ar) {
        // Elements of a braced list are evaluated left to right, so the skip count is read after
        // both writes. The failing object yields 0 and one skip, and the next object still writes.
        EXPECT_EQ((std::tuple{ar.arcaWriteObject(&failing), ar.arcaWriteObject(after.get()),
                              ar.getSkippedObjects().size()}),
                  std::tuple(0, 1, 1u));
    });
    AArchive ar(std::make_unique<AByteStream>(bytes), AArchive::load);
    // What was stored for the failed object reads back as nullptr, and the object after it follows
    // intact.
    EXPECT_EQ(ar.arcaReadObject(), nullptr);
    std::unique_ptr<ARoot> second(ar.arcaReadObject());
    ASSERT_TRUE(ar.good()) << ar.lastError().c_str();
    auto* read = dynamic_cast<TestShape*>(second.get());
    EXPECT_TRUE(read && read->name == "after");
}

TEST(AArchiveTest, AnObjectCannotCloseTheRecordOfItsContainer)
{
    registerArchiveTestClasses();
    struct Unbalanced : TestShape {
        // Calls TagEnd without having opened a record of its own.
        int arcaSerialize(AArchive& ar) override { return ar.TagEnd(); }
    };
    Unbalanced object;
    bytesOf([&](AArchive& ar) {
        // The write is refused, yet the archive stays good and the tag depth is back at 0.
        EXPECT_EQ((std::tuple{ar.arcaWriteObject(&object), ar.good(), ar.getTagDepth()}),
                  std::tuple(0, true, 0));
    });
}

TEST(AArchiveTest, FileStreamsAndAttachedStreamsCarryTheSameBytes)
{
    TempFolder dir;

    std::string error;
    {
        // No stream is attached to this archive, so its first write fails.
        AArchive ar(AArchive::store | AArchive::bNoFlushOnDelete);
        ar << int32_t(1);  // no stream yet
        EXPECT_TRUE(ar.isFailed());
    }
    {
        AArchive ar(AArchive::store);
        // The factory passes an open failure on as its status. The second createStream below shows
        // that this becomes a return of 0 with a reason naming the path.
        auto factory = [&](const char* name, unsigned) -> gxv::Expected<std::unique_ptr<AArchiveStream>> {
            auto stream = AFileStream::open(AFilePath(dir.str(name)), AFileStream::Mode::Write);
            if (!stream)
                return stream.status();
            return std::unique_ptr<AArchiveStream>(std::move(*stream));
        };
        ASSERT_EQ(ar.createStream(factory, "doc.bin", 0x103), 1) << ar.lastError().c_str();
        ar << AString("through a factory") << 6.5;
        // Once the stream is detached, the caller closes the file, and close() must succeed.
        auto stream = ar.detachStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(static_cast<AFileStream*>(stream.get())->close());
        // The path lies under a folder that does not exist, so the open fails.
        EXPECT_EQ(ar.createStream(factory, "missing/deeper.bin", 0x103), 0);
        EXPECT_NE(ar.lastError().Find("missing/deeper.bin"), -1) << ar.lastError().c_str();
    }
    {
        auto stream = AFileStream::open(AFilePath(dir.str("doc.bin")), AFileStream::Mode::Read);
        ASSERT_TRUE(stream) << stream.reason();
        AArchive ar(std::move(*stream), AArchive::load);
        AString s;
        double d = 0;
        // Values come back from the file in the order they were written. The extra double read
        // next lies past the end and fails.
        ar >> s >> d;
        EXPECT_EQ(std::tuple(ar.good(), s.str(), d), std::tuple(true, std::string("through a factory"), 6.5));
        ar >> d;
        EXPECT_TRUE(ar.isFailed());
    }
}
