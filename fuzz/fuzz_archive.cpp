// Reads host objects from arbitrary bytes: the archive must fail cleanly on any input, never
// crash, hang or allocate beyond what the input holds.
#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"
#include "host/core/AClassRegistry.h"
#include "host/core/ARoot.h"
#include "FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class FuzzLeaf : public ARoot {
public:
    const AString& getClassName() const override
    {
        static const AString n("FuzzLeaf");
        return n;
    }
    ARoot* createInstance() const override { return new FuzzLeaf; }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        ar.Tag(1);
        ar.exchange(m_text);
        ar.Tag(2);
        ar.exchange(m_value);
        ar.Tag(3);
        ar.exchange(m_path);
        if (ar.isLoading() && !ar.isAtTagEnd())
            return ar.skipToTagEnd();
        return ar.TagEnd();
    }

    FuzzLeaf() = default;
    FuzzLeaf(const char* text, double value, const char* path) : m_text(text), m_value(value), m_path(path) {}

private:
    AString m_text;
    double m_value = 0;
    AFilePath m_path;
};

class FuzzGroup : public ARoot {
public:
    const AString& getClassName() const override
    {
        static const AString n("FuzzGroup");
        return n;
    }
    ARoot* createInstance() const override { return new FuzzGroup; }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        if (ar.isStoring()) {
            ar << uint32_t(m_children.size());
            for (auto& child : m_children)
                ar.arcaWriteObject(child.get());
            return ar.TagEnd();
        }
        uint32_t count = 0;
        ar >> count;
        for (uint32_t i = 0; i < count && ar.good(); ++i) {
            if (ARoot* child = ar.arcaReadObject())
                m_children.emplace_back(child);
        }
        return ar.TagEnd();
    }

    void add(ARoot* child) { m_children.emplace_back(child); }

private:
    std::vector<std::unique_ptr<ARoot>> m_children;
};

// A stream that does not know its size, so the archive's unbounded-length paths run too.
class OpaqueStream : public AArchiveStream {
public:
    OpaqueStream(const uint8_t* data, size_t size) : m_inner(data, size) {}
    size_t read(void* data, size_t size) override { return m_inner.read(data, size); }
    bool write(const void*, size_t) override { return false; }

private:
    AByteStream m_inner;
};

void registerOnce()
{
    static const bool done = [] {
        AClassRegistry::registerClass("FuzzLeaf", [] { return static_cast<ARoot*>(new FuzzLeaf); });
        AClassRegistry::registerClass("FuzzGroup", [] { return static_cast<ARoot*>(new FuzzGroup); });
        return true;
    }();
    (void)done;
}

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
    registerOnce();
    FuzzGroup outer;
    outer.add(new FuzzLeaf("first", 1.5, "c:\\\\folder\\\\a.vxv"));
    auto* inner = new FuzzGroup;
    inner->add(new FuzzLeaf(std::string(300, 'x').c_str(), -2.0, "/tmp/b.vxv"));
    outer.add(inner);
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
    registerOnce();
    if (size == 0)
        return 0;
    // The first byte picks the stream kind, the rest is the archive.
    if (data[0] & 1) {
        OpaqueStream stream(data + 1, size - 1);
        readAll(stream);
    } else {
        AByteStream stream(data + 1, size - 1);
        readAll(stream);
    }
    return 0;
}
