// Small object classes that the archive tests and its fuzzer store and read back through the
// class registry, and a stream of unknown size.
#pragma once

#include "host/core/AArchive.h"
#include "host/core/AByteStream.h"
#include "host/core/AClassRegistry.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

#include <memory>
#include <vector>

// A leaf object with three fields in numbered tags.
class TestShape : public ARoot {
public:
    static const AString& stgetClassName()
    {
        static const AString name("TestShape");
        return name;
    }
    static ARoot* stcreateInstance() { return new TestShape; }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }
    int getVersion() const override { return 7; }

    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        ar.Tag(1);
        ar.exchange(name);
        ar.Tag(2);
        ar.exchange(x);
        ar.Tag(3);
        ar.exchange(count);
        writeExtra(ar);
        seenVersion = ar.getObjectVersion();
        // Fields that a newer writer added after ours are passed over.
        if (ar.isLoading() && !ar.isAtTagEnd())
            return ar.skipToTagEnd();
        return ar.TagEnd();
    }

    AString name;
    double x = 0.0;
    int32_t count = 0;
    int seenVersion = 0;

protected:
    virtual void writeExtra(AArchive&) {}
};

// The same class as a newer writer stores it: one more field at the end.
class TestShapeV2 : public TestShape {
protected:
    void writeExtra(AArchive& ar) override
    {
        ar.Tag(4);
        ar << AString("a field this reader does not know");
    }
};

// A container whose children are objects of their own.
class TestGroup : public ARoot {
public:
    static const AString& stgetClassName()
    {
        static const AString name("TestGroup");
        return name;
    }
    static ARoot* stcreateInstance() { return new TestGroup; }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        int32_t n = static_cast<int32_t>(children.size());
        ar.exchange(n);
        if (ar.isStoring()) {
            for (auto& child : children)
                ar.arcaWriteObject(child.get());
        } else {
            for (int32_t i = 0; i < n && ar.good(); ++i) {
                if (ARoot* child = ar.arcaReadObject())
                    children.emplace_back(child);
            }
        }
        return ar.TagEnd();
    }

    std::vector<std::unique_ptr<ARoot>> children;
};

// A stream that cannot tell how much is left, as a pipe or a foreign storage stream.
class OpaqueStream : public AArchiveStream {
public:
    explicit OpaqueStream(std::vector<uint8_t> bytes) : m_inner(std::move(bytes)) {}
    size_t read(void* data, size_t size) override { return m_inner.read(data, size); }
    bool write(const void* data, size_t size) override { return m_inner.write(data, size); }

private:
    AByteStream m_inner;
};

// Registers the test classes once for the whole test binary.
inline void registerArchiveTestClasses()
{
    static const bool done = [] {
        AClassRegistry::registerClass("TestShape", &TestShape::stcreateInstance);
        AClassRegistry::registerClass("TestGroup", &TestGroup::stcreateInstance);
        return true;
    }();
    (void)done;
}
