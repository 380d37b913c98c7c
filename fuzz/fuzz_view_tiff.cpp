// Feeds arbitrary bytes to the package loader as the TIFF file of one view inside an
// otherwise valid package, then reads every row of it in both orders when it loads.
#include "FuzzSeeds.h"

namespace {

// The seed package's view file, which every input replaces.
const std::filesystem::path& viewFile()
{
    static const ScratchFolder folder("fuzz_view");
    static const std::filesystem::path view =
        writeSeedPackage(folder.path, vx_doz::kFormatRGBMask, 16, 16, 0x33);
    return view;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    writeFuzzSeed("view.tif", readWholeFile(viewFile()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeWholeFile(viewFile(), data, size);
    vx_doz::ViewsPackage package;
    if (package.LoadPackage((viewFile().parent_path() / "p.vxv").string()) != 0)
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
