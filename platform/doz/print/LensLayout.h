// Where the lenses fall on the print and which view each print pixel shows. Along the
// axis across the lenses, lens k covers print pixels from k * DPI / LPI up to the next
// lens, computed from the pixel index each time so fractional pitches never drift. A
// lens is split into one band per view; the lens mirrors, so the first view lies in the
// band at the far edge of the lens (the right edge, or the bottom edge when the lenses
// run horizontally), unless flipped. Every pixel of a lens shows its view filtered down to
// the part of the view under the lens.
#pragma once

namespace vx_doz {

class LensLayout {
public:
    // `printLength` pixels across the lenses on the print, `sourceLength` pixels along the
    // same axis in each view.
    LensLayout(int printLength, int sourceLength, double dpi, double lpi, int views, bool flip);

    int lensCount() const { return lensCount_; }
    // Lens, view and view coordinate for print pixel p (0 <= p < printLength).
    int lensAt(int p) const;
    int viewAt(int p) const;
    // View pixels across one lens: lens k covers the view from k to k + 1 times this.
    double sourcePerLens() const { return dpi_ / lpi_ * sourceLength_ / printLength_; }

private:
    int printLength_;
    int sourceLength_;
    double dpi_;
    double lpi_;
    // Position of print pixel p's centre in lenses: its integer part is the lens.
    double lensPosition(int p) const { return (p + 0.5) * lpi_ / dpi_; }
    int views_;
    bool flip_;
    int lensCount_;
};

}  // namespace vx_doz
