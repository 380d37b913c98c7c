// ARGBColor: a colour as its red, green and blue bytes, the form pens, brushes and separator
// frames are painted with.
#pragma once

struct ARGBColor {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;

    friend bool operator==(const ARGBColor&, const ARGBColor&) = default;
};
