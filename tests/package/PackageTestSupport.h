// Shared fixture of the package tests: a documents folder and a temporary folder of the
// test's own (TMPDIR points there, so listings see only what the test's wrappers leave), and
// packages of 8 x 6 views whose pixels tell seed, view, column, row and channel apart.
#pragma once

#include "support/FolderSnapshot.h"
#include "support/TempFolder.h"

#include "package/AViewsPackageWrapper.h"

#include "win/WinFaultInjector.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

class PackageTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 6;

    void SetUp() override { WinFaultInjector::instance().reset(); }
    void TearDown() override { WinFaultInjector::instance().reset(); }

    fs::path tmp() const { return tmp_.path(); }
    fs::path docs() const { return docs_.path(); }

    // Row y of view v of image in the pixels of seed.
    static std::vector<std::uint8_t> rowOf(vx_doz::VxImage* image, int seed, int v, int y)
    {
        const int channels = image->GetScanlineSize() / image->GetImageWidth();
        std::vector<std::uint8_t> row(static_cast<size_t>(image->GetScanlineSize()));
        for (size_t i = 0; i < row.size(); ++i)
            row[i] =
                std::uint8_t(seed * 71 + v * 37 + int(i) / channels * 5 + y * 11 + int(i) % channels * 3);
        return row;
    }

    // Writes every view of the wrapper's package with the pixels of seed.
    static void writeViews(AViewsPackageWrapper& wrapper, int seed)
    {
        for (int v = 0; v < wrapper.getNumberOfViews(); ++v) {
            vx_doz::VxImage* image = wrapper.getImage(v);
            ASSERT_NE(image, nullptr);
            for (int y = 0; y < image->GetImageHeight(); ++y)
                ASSERT_EQ(image->WriteScanline(rowOf(image, seed, v, y).data(), y), 0);
            ASSERT_EQ(image->Close(), 0);
        }
    }

    // A new package of views views written with seed.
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
            std::vector<std::uint8_t> row(size_t(image->GetScanlineSize()));
            for (int y = 0; y < image->GetImageHeight(); ++y)
                if (image->ReadScanline(row.data(), y) != 0 || row != rowOf(image, seed, v, y))
                    return ::testing::AssertionFailure()
                           << "view " << v << " row " << y << " is not of seed " << seed;
            image->Close();
        }
        return ::testing::AssertionSuccess();
    }

    // Loads the package at path into a wrapper of its own and checks its pixels.
    static ::testing::AssertionResult packageHolds(const fs::path& path, int views, int seed)
    {
        AViewsPackageWrapper reader;
        if (reader.loadPackage(path.string()) != 0)
            return ::testing::AssertionFailure()
                   << "cannot load " << path << ": " << reader.getLastErrorText();
        return holdsPixels(reader, views, seed);
    }

    // A package of views views of seed saved at path by a wrapper that is gone again.
    static void savedPackage(const fs::path& path, int views, int seed)
    {
        fs::create_directories(path.parent_path());
        AViewsPackageWrapper writer;
        makePackage(writer, views, seed);
        ASSERT_EQ(writer.savePackageAs(path.string()), 0) << writer.getLastErrorText();
    }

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
    TempFolder docs_;  // made before TMPDIR moves, so it is no part of the temporary folder
    PrivateTempFolder tmp_;
};
