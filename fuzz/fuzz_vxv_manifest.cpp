// Feeds arbitrary bytes to the package loader as a `.vxv` manifest, in a package folder
// that also holds a valid view file, so names that point at it or out of the folder get
// exercised; every view the loader accepts is read through.
#include "FuzzSeeds.h"

namespace {

// The seed package's folder.
const std::filesystem::path& packageFolder()
{
    static const ScratchFolder folder("fuzz_vxv");
    static const std::filesystem::path package =
        writeSeedPackage(folder.path, vx_doz::kFormatRGB, 4, 3, 0x5a).parent_path();
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    writeFuzzSeed("manifest.vxv", readWholeFile(packageFolder() / "p.vxv"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path vxv = packageFolder() / "fuzz.vxv";
    writeWholeFile(vxv, data, size);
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
