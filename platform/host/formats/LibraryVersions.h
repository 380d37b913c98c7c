// The versions of the outside libraries that pictures, colour and compound files go through, as
// this process runs them: a fault report needs the library that ran, which on a machine with
// newer packages is not the one the program was built against. libjpeg-turbo and libexif have no
// call that tells their version, so theirs are the versions built against, and say so.
#pragma once

#include <string>
#include <vector>

namespace LibraryVersions {

struct Library {
    std::string name;
    std::string version;
};

// libtiff, libpng, libjpeg-turbo, LittleCMS, libexif and libgsf, in that order.
std::vector<Library> loaded();

}  // namespace LibraryVersions
