// Feeds arbitrary bytes to the package loader as the TIFF file of one view inside an
// otherwise valid package, then reads every row of it in both orders when it loads.
#include "doz/ViewsPackage.h"
#include "FuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The seed package; its folder is removed when the fuzzer exits.
struct Seed {
    fs::path root;
    fs::path vxv;
    fs::path viewFile;
    ~Seed()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Seed& seedPackage()
{
    static const Seed seed = [] {
        fs::path folder = fs::temp_directory_path() / ("fuzz_view_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        vx_doz::ViewsPackage package;
        package.Create(folder.string(), "p", vx_doz::kFormatRGBMask);
        package.SetSize(16, 16);
        if (vx_doz::VxImage* view = package.CreateImage(nullptr)) {
            std::vector<uint8_t> row(size_t(view->GetScanlineSize()), 0x33);
            for (int y = 0; y < 16; ++y)
                view->WriteScanline(row.data(), y);
            view->Close();
        }
        return Seed{folder, folder / "p" / "p.vxv", folder / "p" / package.GetImageFileName(0)};
    }();
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    writeFuzzSeed("view.tif", readWholeFile(seedPackage().viewFile.string()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Seed& seed = seedPackage();
    {
        std::ofstream out(seed.viewFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    vx_doz::ViewsPackage package;
    if (package.LoadPackage(seed.vxv.string()) != 0)
        return 0;
    vx_doz::VxImage* view = package.GetImage(0);
    std::vector<uint8_t> row(size_t(view->GetScanlineSize()));
    for (int y = view->GetImageHeight() - 1; y >= 0; --y)
        view->ReadScanline(row.data(), y);
    for (int y = 0; y < view->GetImageHeight(); ++y)
        view->ReadScanline(row.data(), y);
    view->Close();
    return 0;
}
