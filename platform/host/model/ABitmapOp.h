// ABitmapOp: a raster operation of the host (a filter, a resize, a retouch). The host applies
// it to the raster the user works on; the new raster it makes is the operation's result,
// which the bitmap then takes through onAddBitmapOp. Subclasses implement apply.
#pragma once

#include "host/core/ARoot.h"

class HTOBitmap;
class HTOMarquee;
class HTOProgressInfo;

class ABitmapOp : public ARoot {
public:
    ABitmapOp();
    // Deletes a result nobody took.
    ~ABitmapOp() override;

    ABitmapOp(const ABitmapOp&) = delete;
    ABitmapOp& operator=(const ABitmapOp&) = delete;

    // Runs the operation on raster (not changed), limited to marquee when given, and keeps the
    // new raster as the result (replacing one still held). Returns the result, or null.
    virtual HTOBitmap* apply(HTOBitmap* raster, HTOMarquee* marquee, HTOProgressInfo* progress) = 0;

    HTOBitmap* getResult() const { return m_result; }
    // Hands the result to the caller; the operation no longer holds it.
    HTOBitmap* takeResult();
    // Keeps raster as the result, deleting one still held.
    void setResult(HTOBitmap* raster);

private:
    HTOBitmap* m_result = nullptr;
};
