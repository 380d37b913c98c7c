// Shared pieces of the object-model tests: a temporary folder that cleans itself up, and a
// small figure class registered by name so documents holding it can be read back.
#pragma once

#include "host/core/AArchive.h"
#include "host/core/AClassRegistry.h"
#include "host/model/AFigure.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

class HostObjTempDir {
public:
    HostObjTempDir()
    {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("gxv_hostobj_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~HostObjTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const char* name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A figure with one value of its own, stored after the figure part.
class HostObjShape : public AFigure {
public:
    static const AString& stgetClassName()
    {
        static const AString name("HostObjShape");
        return name;
    }
    static ARoot* make() { return new HostObjShape(); }
    static void registerClass() { AClassRegistry::registerClass("HostObjShape", &make); }

    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return new HostObjShape(); }
    int deepCopy(const ARoot& source) override
    {
        auto* other = dynamic_cast<const HostObjShape*>(&source);
        if (!other || !AFigure::deepCopy(source))
            return 0;
        value = other->value;
        return 1;
    }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        if (!AFigure::arcaSerialize(ar))
            return 0;
        ar.Tag(1);
        ar.exchange(value);
        ar.TagEnd();
        return ar.good() ? 1 : 0;
    }

    int32_t value = 0;
};
