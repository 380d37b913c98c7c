/*
 * Maps each print filter onto the kernel that builds its weights; Cubic uses Catmull-Rom, and Area
 * is passed on as area.
 */
#include "doz/print/ResampleWeights.h"

namespace vx_doz {

namespace {
gxv::ResampleFilter kernelOf(PrintFilter filter)
{
    switch (filter) {
    case PrintFilter::Cubic:
        return gxv::ResampleFilter::CatmullRom;
    case PrintFilter::Lanczos3:
        return gxv::ResampleFilter::Lanczos3;
    case PrintFilter::Area:
        break;
    }
    // Reached by Area and by any value the switch does not name.
    return gxv::ResampleFilter::Area;
}
}  // namespace

ResampleWeights::ResampleWeights(int sourceLength, int destinationLength, PrintFilter filter, double scale)
    : KernelWeights(sourceLength, destinationLength, kernelOf(filter), scale)
{}

}  // namespace vx_doz
