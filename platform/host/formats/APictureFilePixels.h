// APictureFilePixels: a picture file as the pixels of a bitmap, read only when they are needed.
// The bitmap knows its size at once (from a row stream opened on the file); work that goes
// through the pixels once from top to bottom (views rendered from a picture and its depth map)
// streams the rows from the file and never holds the picture; anything else that needs the
// pixels has the file decoded whole, as an imported picture is.
#pragma once

#include "host/formats/APictureRowStream.h"
#include "host/model/APixelSource.h"

#include <memory>
#include <string>

class ABitmap;

class APictureFilePixels : public APixelSource {
public:
    // A bitmap whose pixels are those of the picture at path, 24-bit RGB, or 16-bit grey levels
    // for a 16-bit grey picture when keepsGreyLevels, or why the file cannot be read.
    static gxv::Expected<std::unique_ptr<ABitmap>> makeBitmap(const std::string& path, bool keepsGreyLevels);
    // The file's pixels when bitmap still takes them from it unread: null otherwise.
    static APictureFilePixels* streamableOf(const ABitmap& bitmap);

    gxv::Expected<std::unique_ptr<HTOBitmap>> makeRaster() override;
    // The picture's rows from the top, decoded as they are read.
    gxv::Expected<std::unique_ptr<APictureRowStream>> openRows();

private:
    APictureFilePixels(std::string path, bool keepsGreyLevels, std::unique_ptr<APictureRowStream> first)
        : m_path(std::move(path)), m_keepsGreyLevels(keepsGreyLevels), m_first(std::move(first))
    {}

    std::string m_path;
    bool m_keepsGreyLevels;
    // The stream that told the size, kept for the first reading of the rows.
    std::unique_ptr<APictureRowStream> m_first;
};
