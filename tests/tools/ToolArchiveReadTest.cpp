// The module's classes come back out of a host archive as the host reads stored objects and tool
// settings: through their typed read operators the right class by name and nothing under a wrong
// type, and each tool with the settings it stored, while a record cut short takes nothing.
#include "support/VxDocumentTestSupport.h"

#include "composition/AVXComposition.h"
#include "filters/AVXImportFilter.h"
#include "filters/AVXVExportFilter.h"
#include "plugin/VxArchiveOperators.h"
#include "tools/AMotionViewCreateTool.h"
#include "tools/APitchTestTool.h"
#include "tools/AVXCompositionCreateTool.h"
#include "tools/AVXCompositionEditTool.h"
#include "tools/AVXImageEditTool.h"

#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Writes object, other (of another class) and a null record, then reads all three back through
// T's operator: only the first gives a T.
template <class T>
void expectTypedRead(ARoot* object, ARoot* other)
{
    const std::unique_ptr<ARoot> written(object), otherWritten(other);
    AByteStream stream;
    {
        AArchive out(stream, AArchive::store);
        out.arcaWriteObject(object);
        out.arcaWriteObject(other);
        out.arcaWriteObject(nullptr);
        ASSERT_TRUE(out.close());
    }
    AArchive in(stream, AArchive::load);
    T* read = nullptr;
    in >> read;
    ASSERT_NE(read, nullptr) << T::stgetClassName().c_str();
    EXPECT_EQ(read->getClassName(), T::stgetClassName());
    delete read;
    for (int record = 0; record < 2; ++record) {
        read = reinterpret_cast<T*>(&stream);
        in >> read;
        EXPECT_EQ(read, nullptr) << T::stgetClassName().c_str() << " record " << record;
    }
}

// The bytes of the tool's stored settings.
std::vector<uint8_t> stored(ARoot& tool)
{
    AByteStream stream;
    {
        AArchive ar(stream, AArchive::store);
        EXPECT_EQ(tool.arcaSerialize(ar), 1);
        EXPECT_EQ(ar.close(), 1);
    }
    return stream.bytes();
}

// Reads the first `size` bytes into tool; what arcaSerialize says.
int readInto(ARoot& tool, const std::vector<uint8_t>& bytes, size_t size)
{
    AByteStream in(bytes.data(), size);
    AArchive ar(in, AArchive::load);
    return tool.arcaSerialize(ar);
}

}  // namespace

TEST(ToolArchiveRead, EachToolGetsBackItsSettingsAndACutRecordTakesNothing)
{
    // The pitch test tool's printer DPI came seventh: tag 7 (0xA3, then 7 as int32) and the DPI.
    const APitchTestTool::Settings pitch{
        "C:\\prints\\lens 75.tif", 2400.5, 74.5, 0.05, 21, 24, 0.75, true, true};
    auto pitchFields = [](const APitchTestTool& t) {
        const APitchTestTool::Settings& x = t.settings();
        return std::tuple(x.outputFile, x.printerDpi, x.firstLpi, x.lpiIncrement, x.stripCount, x.stripWidth,
                          x.stripHeight, x.midLinesOnly, x.rleCompress);
    };
    APitchTestTool pitchTool;
    pitchTool.setSettings(pitch);
    const std::vector<uint8_t> pitchBytes = stored(pitchTool);
    std::vector<uint8_t> tag7 = {0xA3, 7, 0, 0, 0};
    const auto* dpi = reinterpret_cast<const uint8_t*>(&pitch.printerDpi);
    tag7.insert(tag7.end(), dpi, dpi + sizeof(double));
    EXPECT_NE(std::search(pitchBytes.begin(), pitchBytes.end(), tag7.begin(), tag7.end()), pitchBytes.end());
    APitchTestTool pitchRead, pitchCut;
    ASSERT_EQ(readInto(pitchRead, pitchBytes, pitchBytes.size()), 1);
    EXPECT_EQ(pitchFields(pitchRead), pitchFields(pitchTool));
    EXPECT_EQ(readInto(pitchCut, pitchBytes, pitchBytes.size() - 6), 0);
    EXPECT_EQ(pitchFields(pitchCut), pitchFields(APitchTestTool()));

    auto motionFields = [](const AMotionViewCreateTool& t) {
        const AMotionViewCreateTool::Settings& x = t.settings();
        return std::tuple(x.outputWidth, x.lensLpi, x.printerDpi, x.lensOrientation);
    };
    AMotionViewCreateTool motionTool, motionRead, motionCut;
    motionTool.setSettings({8.5, 60.25, 1440.0, 1});
    const std::vector<uint8_t> motionBytes = stored(motionTool);
    ASSERT_EQ(readInto(motionRead, motionBytes, motionBytes.size()), 1);
    EXPECT_EQ(motionFields(motionRead), std::tuple(8.5, 60.25, 1440.0, 1));
    EXPECT_EQ(readInto(motionCut, motionBytes, motionBytes.size() - 6), 0);
    EXPECT_EQ(motionFields(motionCut), motionFields(AMotionViewCreateTool()));

    AVXCompositionEditTool flattenTool, flattenRead;
    flattenTool.setFlattenViewCount(12);
    flattenTool.setFlattenName("Scene");
    const std::vector<uint8_t> flattenBytes = stored(flattenTool);
    ASSERT_EQ(readInto(flattenRead, flattenBytes, flattenBytes.size()), 1);
    EXPECT_EQ(std::pair(flattenRead.getFlattenViewCount(), flattenRead.getFlattenName()),
              std::pair(12, AString("Scene")));
}

TEST(ToolArchiveRead, EachOperatorGivesItsOwnClassOnly)
{
    vxdoc::ModuleClassesScope classes;
    TempFolder dir;
    auto image = [&] { return vxdoc::savedImage(dir.str("P.vxv"), 2, 8, 6); };
    // Each of the nine, followed by a record of the next one's class.
    expectTypedRead<AVXImage>(image(), new AVXComposition());
    expectTypedRead<AVXComposition>(new AVXComposition(), new AVXVExportFilter());
    expectTypedRead<AVXVExportFilter>(new AVXVExportFilter(), new AVXCompositionCreateTool());
    expectTypedRead<AVXCompositionCreateTool>(new AVXCompositionCreateTool(), new AVXCompositionEditTool());
    expectTypedRead<AVXCompositionEditTool>(new AVXCompositionEditTool(), new AVXImportFilter());
    expectTypedRead<AVXImportFilter>(new AVXImportFilter(), new AVXImageEditTool());
    expectTypedRead<AVXImageEditTool>(new AVXImageEditTool(), new AMotionViewCreateTool());
    expectTypedRead<AMotionViewCreateTool>(new AMotionViewCreateTool(), new APitchTestTool());
    expectTypedRead<APitchTestTool>(new APitchTestTool(), image());
}
