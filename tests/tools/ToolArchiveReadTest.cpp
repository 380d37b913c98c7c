// The tools and filters come back out of a host archive through their typed read operators, as
// the host reads its stored tool settings: the right class by name, and nothing under a wrong
// type.
#include "support/VxDocumentTestSupport.h"

#include "filters/AVXImportFilter.h"
#include "plugin/APlugInExportList.h"
#include "plugin/VxArchiveOperators.h"
#include "tools/AMotionViewCreateTool.h"
#include "tools/APitchTestTool.h"
#include "tools/AVXImageEditTool.h"

#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes one object of T, one of another class and a null record, then reads all three back
// through T's operator: only the first gives a T.
template <class T, class Other>
void expectTypedRead()
{
    vxdoc::ModuleClassesScope classes;
    AByteStream stream;
    {
        auto object = std::make_unique<T>();
        auto other = std::make_unique<Other>();
        AArchive out(stream, AArchive::store);
        out.arcaWriteObject(object.get());
        out.arcaWriteObject(other.get());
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

}  // namespace

TEST(ToolArchiveRead, EachOperatorGivesItsOwnClassOnly)
{
    expectTypedRead<AVXImportFilter, APitchTestTool>();
    expectTypedRead<AVXImageEditTool, AMotionViewCreateTool>();
    expectTypedRead<AMotionViewCreateTool, AVXImageEditTool>();
    expectTypedRead<APitchTestTool, AVXImportFilter>();
}
