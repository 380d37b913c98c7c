// Feeds arbitrary bytes to the package loader as a `.vxv` manifest, in a package folder
// that also holds a valid view file, so names that point at it or out of the folder get
// exercised; every view the loader accepts is read through.
#include "doz/ViewsPackage.h"
#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Removed when the fuzzer exits.
struct ScratchFolder {
    fs::path root;
    fs::path package;
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const fs::path& workFolder()
{
    static const ScratchFolder folder = [] {
        fs::path path = fs::temp_directory_path() / ("fuzz_vxv_" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        vx_doz::ViewsPackage seed;
        seed.Create(path.string(), "p", vx_doz::kFormatRGB);
        seed.SetSize(4, 3);
        if (vx_doz::VxImage* view = seed.CreateImage(nullptr)) {
            std::vector<uint8_t> row(size_t(view->GetScanlineSize()), 0x5a);
            for (int y = 0; y < 3; ++y)
                view->WriteScanline(row.data(), y);
            view->Close();
        }
        return ScratchFolder{path, path / "p"};
    }();
    return folder.package;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    writeFuzzSeed("manifest.vxv", readWholeFile((workFolder() / "p.vxv").string()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fs::path vxv = workFolder() / "fuzz.vxv";
    {
        std::ofstream out(vxv, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    vx_doz::ViewsPackage package;
    if (package.LoadPackage(vxv.string()) != 0)
        return 0;
    std::vector<uint8_t> row(size_t(package.GetImageWidth()) * 4);
    for (int v = 0; v < package.GetNumberOfViews(); ++v) {
        vx_doz::VxImage* view = package.GetImage(v);
        for (int y = 0; y < package.GetImageHeight() && view->HasPixels(); ++y)
            if (view->ReadScanline(row.data(), y) != 0)
                break;
        view->Close();
    }
    return 0;
}
