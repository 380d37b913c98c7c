// A TIFF file as libtiff reads it back, for the tests of everything that writes prints.
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <vector>

// A TIFF file as libtiff reads it back: size, tags and every row.
struct TiffFile {
    // Width and height are kept as int, converted from the uint32 values libtiff reports.
    int width = 0, height = 0;
    // Each tag stays 0 unless TIFFGetField fills it in. extraSample holds only the type of the
    // first extra sample.
    uint16_t samples = 0, compression = 0, unit = 0, extraSample = 0, photometric = 0, inkSet = 0;
    float xres = 0, yres = 0;
    std::vector<uint8_t> icc;  // the embedded profile
    // One byte vector per scanline, in row order. Each holds the row exactly as TIFFReadScanline
    // returns it.
    std::vector<std::vector<uint8_t>> rows;
};

// Failures are reported with ADD_FAILURE, which does not stop the test. If the file cannot be
// opened, an empty TiffFile with zero sizes and no rows comes back.
inline TiffFile readTiff(const std::filesystem::path& path)
{
    TiffFile file;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        ADD_FAILURE() << "cannot open " << path;
        return file;
    }
    uint32_t w = 0, h = 0, iccSize = 0;
    uint8_t* icc = nullptr;
    // libtiff returns the extra-sample count and a pointer to its own array of their types.
    uint16_t extras = 0, *extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &file.samples);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &file.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &file.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &file.yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &file.unit);
    // EXTRASAMPLES takes two out-arguments, the count and the array. Only the first type is kept,
    // and only when the count is above zero.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &extraTypes) == 1 && extras > 0)
        file.extraSample = extraTypes[0];
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &file.photometric);
    TIFFGetField(tif, TIFFTAG_INKSET, &file.inkSet);
    // The profile pointer belongs to libtiff, so its bytes are copied here, before TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1 && icc)
        file.icc.assign(icc, icc + iccSize);
    file.width = int(w);
    file.height = int(h);
    // Each row is sized by TIFFScanlineSize. For example, 8-bit CMYK at width 300 stored
    // contiguously gives 1200 bytes.
    file.rows.assign(h, std::vector<uint8_t>(size_t(TIFFScanlineSize(tif))));
    // Scanlines are read in ascending order. A row that fails is reported and the loop goes on to
    // the next.
    for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(tif, file.rows[y].data(), y) != 1)
            ADD_FAILURE() << "cannot read row " << y << " of " << path;
    TIFFClose(tif);
    return file;
}
