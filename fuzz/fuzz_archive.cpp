// Reads host objects from arbitrary bytes: the archive must fail cleanly on any input, never
// crash, hang or allocate beyond what the input holds.
#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"
#include "host/core/AClassRegistry.h"
#include "host/core/ARoot.h"
#include "FuzzSeeds.h"
#include "host/ArchiveTestClasses.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

void readAll(AArchiveStream& stream)
{
    AArchive ar(stream, AArchive::load);
    for (int i = 0; i < 64 && ar.good(); ++i)
        std::unique_ptr<ARoot>(ar.arcaReadObject());
}

}  // namespace

// A group of leaves and a nested group, written by the archive itself, prefixed with the
// stream-kind byte that LLVMFuzzerTestOneInput reads first.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registerArchiveTestClasses();
    TestGroup outer;
    auto leaf = [](const std::string& name, double x) {
        auto* shape = new TestShape;
        shape->name = name.c_str();
        shape->x = x;
        return shape;
    };
    outer.children.emplace_back(leaf("first", 1.5));
    auto* inner = new TestGroup;
    inner->children.emplace_back(leaf(std::string(300, 'x'), -2.0));
    outer.children.emplace_back(inner);
    AByteStream stream;
    {
        AArchive ar(stream, AArchive::store);
        ar.arcaWriteObject(&outer);
    }
    std::vector<uint8_t> bytes{0};
    bytes.insert(bytes.end(), stream.bytes().begin(), stream.bytes().end());
    writeFuzzSeed("group.arc", bytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registerArchiveTestClasses();
    if (size == 0)
        return 0;
    // The first byte picks the stream kind, the rest is the archive.
    if (data[0] & 1) {
        OpaqueStream stream(std::vector<uint8_t>(data + 1, data + size));
        readAll(stream);
    } else {
        AByteStream stream(data + 1, size - 1);
        readAll(stream);
    }
    return 0;
}
