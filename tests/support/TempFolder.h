// A folder of its own for one test under the system's temporary folder, removed with
// everything in it when the test ends, so no test leaves files behind or sees another's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<unsigned> counter{0};
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("gxv_" + std::string(test ? test->name() : "test") + "_" + std::to_string(getpid()) + "_" +
                  std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str(const std::string& child = {}) const
    {
        return child.empty() ? m_path.string() : (m_path / child).string();
    }
    // The same path as str(), written the Windows way.
    std::string windows(const std::string& child = {}) const
    {
        std::string text = str(child);
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    void write(const std::string& child, const std::string& bytes) const
    {
        std::filesystem::create_directories((m_path / child).parent_path());
        writeText(m_path / child, bytes);
    }
    std::string read(const std::string& child) const { return readText(m_path / child); }
    // Every entry below the folder, relative to it, sorted.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path))
            names.push_back(std::filesystem::relative(entry.path(), m_path).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names directly inside the folder.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.insert(entry.path().filename().string());
        return names;
    }
    size_t entryCount() const { return entries().size(); }

private:
    std::filesystem::path m_path;
};

// A test folder that is also the system's temporary folder while it lives, so a test sees
// exactly which working copies and staging files a road leaves there.
class PrivateTempFolder : public TempFolder {
public:
    PrivateTempFolder()
    {
        if (const char* old = std::getenv("TMPDIR"))
            m_previous = old;
        setenv("TMPDIR", path().c_str(), 1);
    }
    ~PrivateTempFolder()
    {
        if (m_previous)
            setenv("TMPDIR", m_previous->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_previous;
};
