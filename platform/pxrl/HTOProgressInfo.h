// The progress sink that long raster operations report to. The host wraps its progress bars in
// one; a null sink means no progress and no way to cancel.
#pragma once

class HTOProgressInfo {
public:
    virtual ~HTOProgressInfo() = default;

    // Tells how far the operation is, 0 to 100. Returns true when the user asked to stop; the
    // operation then ends with HTO_ERR_CANCELLED.
    virtual bool report(int percent) = 0;
};
