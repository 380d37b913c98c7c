// Shared fixture of the package tests: a private folder per test with its own temporary folder
// (TMPDIR points there, so listings see only what the test's wrappers leave), packages of small
// views with known pixels, and snapshots of folders to compare bytes before and after.
#pragma once

#include "support/FolderSnapshot.h"

#include "package/AViewsPackageWrapper.h"

#include "win/WinFaultInjector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

class PackageTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 6;

    void SetUp() override
    {
        WinFaultInjector::instance().reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("gxv_package_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        fs::create_directories(root_ / "docs");
        if (const char* old = std::getenv("TMPDIR"))
            savedTmpdir_ = old;
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }

    void TearDown() override
    {
        WinFaultInjector::instance().reset();
        if (savedTmpdir_)
            setenv("TMPDIR", savedTmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path tmp() const { return root_ / "tmp"; }
    fs::path docs() const { return root_ / "docs"; }

    static std::uint8_t pixel(int seed, int view, int x, int y, int channel)
    {
        return static_cast<std::uint8_t>(seed * 71 + view * 37 + x * 5 + y * 11 + channel * 3);
    }

    // Writes every view of the wrapper's package with the pixels of seed.
    static void writeViews(AViewsPackageWrapper& wrapper, int seed)
    {
        for (int v = 0; v < wrapper.getNumberOfViews(); ++v) {
            vx_doz::VxImage* image = wrapper.getImage(v);
            ASSERT_NE(image, nullptr);
            const int bytes = image->GetScanlineSize();
            const int channels = bytes / image->GetImageWidth();
            std::vector<std::uint8_t> row(static_cast<size_t>(bytes));
            for (int y = 0; y < image->GetImageHeight(); ++y) {
                for (int x = 0; x < image->GetImageWidth(); ++x)
                    for (int c = 0; c < channels; ++c)
                        row[size_t(x * channels + c)] = pixel(seed, v, x, y, c);
                ASSERT_EQ(image->WriteScanline(row.data(), y), 0);
            }
            ASSERT_EQ(image->Close(), 0);
        }
    }

    // A new package of views views, 8 x 6 pixels, written with seed.
    static void makePackage(AViewsPackageWrapper& wrapper, int views, int seed,
                            vx_doz::ImageFormat format = vx_doz::kFormatRGB)
    {
        ASSERT_EQ(wrapper.createPackage(format), 0) << wrapper.getLastErrorText();
        ASSERT_EQ(wrapper.setSize(kWidth, kHeight), 0);
        for (int v = 0; v < views; ++v)
            ASSERT_NE(wrapper.createImage(nullptr), nullptr);
        writeViews(wrapper, seed);
    }

    // Whether every view of the wrapper's package holds the pixels of seed.
    static ::testing::AssertionResult holdsPixels(AViewsPackageWrapper& wrapper, int views, int seed)
    {
        if (wrapper.getNumberOfViews() != views)
            return ::testing::AssertionFailure()
                   << wrapper.getNumberOfViews() << " views instead of " << views;
        for (int v = 0; v < views; ++v) {
            vx_doz::VxImage* image = wrapper.getImage(v);
            if (!image)
                return ::testing::AssertionFailure() << "no view " << v;
            const int channels = image->GetScanlineSize() / image->GetImageWidth();
            std::vector<std::uint8_t> row(size_t(image->GetScanlineSize()));
            for (int y = 0; y < image->GetImageHeight(); ++y) {
                if (image->ReadScanline(row.data(), y) != 0)
                    return ::testing::AssertionFailure() << "view " << v << " row " << y
                                                         << " unreadable";
                for (int x = 0; x < image->GetImageWidth(); ++x)
                    for (int c = 0; c < channels; ++c)
                        if (row[size_t(x * channels + c)] != pixel(seed, v, x, y, c))
                            return ::testing::AssertionFailure()
                                   << "view " << v << " pixel " << x << "," << y
                                   << " is not of seed " << seed;
            }
            image->Close();
        }
        return ::testing::AssertionSuccess();
    }

    // Loads the package at path into a wrapper of its own and checks its pixels.
    static ::testing::AssertionResult packageHolds(const fs::path& path, int views, int seed)
    {
        AViewsPackageWrapper reader;
        if (reader.loadPackage(path.string()) != 0)
            return ::testing::AssertionFailure() << "cannot load " << path << ": "
                                                 << reader.getLastErrorText();
        return holdsPixels(reader, views, seed);
    }

    // Every file under folder, by relative path, with its bytes.
    static std::map<std::string, std::string> snapshot(const fs::path& folder) { return folderSnapshot(folder); }

    // The names directly in folder.
    static std::set<std::string> listing(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    static bool hasStagingLeftovers(const fs::path& folder)
    {
        for (const std::string& name : listing(folder))
            if (name.rfind("_vx", 0) == 0)
                return true;
        return false;
    }

private:
    fs::path root_;
    std::optional<std::string> savedTmpdir_;
};
