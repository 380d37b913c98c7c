// AVXViewPixels: a frame's pixels as one view file of a package holds them, read when the frame
// first needs them. The file is held open from the moment the frame is made, so a view written
// anew (under a new file, renamed over the name) or a working copy removed with its folder
// still reads as it was; a file changed in place afterwards is refused, naming it, rather
// than read as pixels the frame never had. Colour and mask come from the same file (3 bytes a
// pixel, or 4 with the mask byte last); each part has a source of its own that shares the file.
#pragma once

#include "host/model/APixelSource.h"
#include "status/Expected.h"

#include <cstdint>
#include <memory>
#include <string>

class AVXViewPixels : public APixelSource {
public:
    enum class Part {
        Colour,  // 24-bit colour raster
        Mask     // 8-bit mask raster (masked views only)
    };

    // One view file held open, with what it was when opened.
    struct File {
        ~File();
        int fd = -1;
        std::string name;  // the file named in messages
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
    };

    // Opens the view file at path; name is how messages name it. When it cannot, `exhausted`
    // tells a program out of file descriptors (the caller then reads at once).
    static gxv::Expected<std::shared_ptr<const File>> open(const std::string& path, const std::string& name,
                                                           bool* exhausted = nullptr);

    AVXViewPixels(std::shared_ptr<const File> file, Part part, double dpi);

    gxv::Expected<std::unique_ptr<HTOBitmap>> makeRaster() override;

    // Whether this source reads the file now at path (the same file, not a copy, unchanged).
    bool reads(const std::string& path) const;

private:
    std::shared_ptr<const File> m_file;
    Part m_part;
    double m_dpi;
};
