// TOF_Operation: the shape every raster operation of the toolkit shares. The caller appends the
// source raster, optionally limits the operation to a marquee, runs it with doAction and takes
// the new raster with removeHTOBitmap. The source is never changed.
//
//     TOF_BmpZoomOp zoom(200, 150, HTO_ZOOM_BILINEAR);
//     zoom.appendHTOBitmap(raster);
//     zoom.doAction(progress);
//     std::unique_ptr<HTOBitmap> result(zoom.removeHTOBitmap());
//     if (!result || result->doOperations(nullptr) < 0) ...  // failed or cancelled
#pragma once

#include "pxrl/HTOMarquee.h"
#include "pxrl/HTOTypes.h"

#include <memory>

class HTOBitmap;
class HTOProgressInfo;

class TOF_Operation {
public:
    virtual ~TOF_Operation();

    // The raster to work on; not owned, and it must outlive doAction.
    void appendHTOBitmap(HTOBitmap* source) { m_source = source; }
    // Limits the operation to a marquee; the operation owns it from here on (null: no limit).
    void resetMarquee(HTOMarquee* marquee) { m_marquee.reset(marquee); }

    // Runs the operation. Returns HTO_OK or a negative status. A result raster is kept unless
    // no raster could be made; when the work failed part-way (a cancel), the result records the
    // status, which its doOperations reports.
    int doAction(HTOProgressInfo* progress);

    // Hands the result raster to the caller, who owns it; null when there is none.
    HTOBitmap* removeHTOBitmap() { return m_result.release(); }

protected:
    TOF_Operation() = default;

    // Makes the result raster for source; null (with the reason in status) when it cannot.
    virtual std::unique_ptr<HTOBitmap> makeResult(const HTOBitmap& source, int& status) = 0;
    // Fills result from source; HTO_OK or a negative status.
    virtual int run(const HTOBitmap& source, HTOBitmap& result, HTOProgressInfo* progress) = 0;

    const HTOMarquee* marquee() const { return m_marquee.get(); }

private:
    HTOBitmap* m_source = nullptr;
    std::unique_ptr<HTOMarquee> m_marquee;
    std::unique_ptr<HTOBitmap> m_result;
};
