// Reads host objects from arbitrary bytes: the archive must fail cleanly on any input, never
// crash, hang or allocate beyond what the input holds.
#include "host/AArchive.h"
#include "host/AByteStream.h"
#include "host/AClassRegistry.h"
#include "host/ARoot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class FuzzLeaf : public ARoot {
public:
    const AString& getClassName() const override { static const AString n("FuzzLeaf"); return n; }
    ARoot* createInstance() const override { return new FuzzLeaf; }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        ar.Tag(1);
        ar >> m_text;
        ar.Tag(2);
        ar >> m_value;
        ar.Tag(3);
        ar >> m_path;
        if (!ar.isAtTagEnd())
            return ar.skipToTagEnd();
        return ar.TagEnd();
    }

private:
    AString m_text;
    double m_value = 0;
    AFilePath m_path;
};

class FuzzGroup : public ARoot {
public:
    const AString& getClassName() const override { static const AString n("FuzzGroup"); return n; }
    ARoot* createInstance() const override { return new FuzzGroup; }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        uint32_t count = 0;
        ar >> count;
        for (uint32_t i = 0; i < count && ar.good(); ++i) {
            if (ARoot* child = ar.arcaReadObject())
                m_children.emplace_back(child);
        }
        return ar.TagEnd();
    }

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
