// A folder of its own for one test under the system's temporary folder, removed with everything
// in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempFolder {
public:
    TempFolder()
    {
        // Shared by every TempFolder in the process, so two folders in one test get different
        // names; the process ID keeps test processes apart.
        static std::atomic<unsigned> counter{0};
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Outside a running test the name uses "test" in place of the test name.
        const std::string name = std::string("gxwin_") + (test ? test->name() : "test") + "_" +
                                 std::to_string(getpid()) + "_" + std::to_string(counter++);
        m_path = std::filesystem::temp_directory_path() / name;
        // Any folder left under the same name by an earlier run is removed first.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string str(const std::string& child = {}) const
    {
        // An empty child gives the folder itself.
        return child.empty() ? m_path.string() : (m_path / child).string();
    }
    // The same path as str(), written the Windows way.
    std::string windows(const std::string& child = {}) const
    {
        std::string text = str(child);
        for (char& c : text)
            if (c == '/')
                c = '\\';
        return text;
    }
    void write(const std::string& child, const std::string& content) const
    {
        // Replaces any earlier content; binary mode writes the bytes with no newline translation.
        std::ofstream(m_path / child, std::ios::binary) << content;
    }
    std::string read(const std::string& child) const
    {
        std::ifstream in(m_path / child, std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
};
