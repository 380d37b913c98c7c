// A package of views whose content differs by view, row and column, written into a private
// folder that goes with the object: the input of the print benchmarks.
#pragma once

#include "doz/store/ViewsPackage.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// Builds a temporary views package on disk for the benchmarks. The constructor makes a randomly
// named folder under the temp directory, creates an RGB package of width by height, and writes
// each view row by row with bytes that change with view, row and column. The destructor deletes
// the folder, which also removes any print written to output(). Copying is deleted because two
// copies would delete the same folder.
class BenchViews {
public:
    BenchViews(const std::string& prefix, int width, int height, int views)
    {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        if (package_.Create(folder_.string(), "views", vx_doz::kFormatRGB) || package_.SetSize(width, height))
            throw std::runtime_error(package_.GetLastErrorText());
        std::vector<uint8_t> row(size_t(width) * 3);
        for (int v = 0; v < views; ++v) {
            vx_doz::VxImage* view = package_.CreateImage(nullptr);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Red wraps modulo 256, so at x 10 view 1 gives 35 and view 11 gives 29.
                    row[size_t(x) * 3] = uint8_t(x + v * 25);
                    row[size_t(x) * 3 + 1] = uint8_t(y);
                    row[size_t(x) * 3 + 2] = uint8_t(x ^ y);
                }
                if (view->WriteScanline(row.data(), y))
                    throw std::runtime_error(view->GetLastErrorText());
            }
            if (view->Close())
                throw std::runtime_error(view->GetLastErrorText());
        }
    }
    ~BenchViews()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder_, ec);
    }
    BenchViews(const BenchViews&) = delete;
    BenchViews& operator=(const BenchViews&) = delete;

    vx_doz::ViewsPackage& package() { return package_; }
    std::filesystem::path output() const { return folder_ / "print.tif"; }

private:
    std::filesystem::path folder_;
    vx_doz::ViewsPackage package_;
};
