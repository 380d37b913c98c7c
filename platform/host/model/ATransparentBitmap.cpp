/*
 * Adds an owned mask bitmap to ABitmap: drawing uses the mask's final raster, deepCopy duplicates
 * it and serialization writes it after the bitmap's own record.
 */
#include "host/model/ATransparentBitmap.h"

#include "host/core/AArchive.h"

#include "pxrl/HTOBitmap.h"

ATransparentBitmap::ATransparentBitmap() = default;
ATransparentBitmap::~ATransparentBitmap() = default;

const AString& ATransparentBitmap::stgetClassName()
{
    static const AString name("ATransparentBitmap");
    return name;
}

void ATransparentBitmap::setMaskBitmap(ABitmap* mask)
{
    // The check keeps reset from deleting the mask when the same pointer is set again; the result
    // is invalidated either way.
    if (mask != m_mask.get())
        m_mask.reset(mask);
    invalidateResult();
}

const HTOBitmap* ATransparentBitmap::getDrawMask() const
{
    return m_mask ? m_mask->getFinalHTOBmp() : nullptr;
}

int ATransparentBitmap::deepCopy(const ARoot& source)
{
    if (!ABitmap::deepCopy(source))
        return 0;
    auto* other = dynamic_cast<const ATransparentBitmap*>(&source);
    // A source that has no mask, or is not a transparent bitmap, leaves this one without a mask.
    if (!other || !other->m_mask) {
        m_mask.reset();
        return 1;
    }
    std::unique_ptr<ABitmap> mask(other->m_mask->deepDuplicate());
    if (!mask)
        return 0;
    m_mask = std::move(mask);
    return 1;
}

int ATransparentBitmap::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!ABitmap::arcaSerialize(ar))
        return 0;
    ar.Tag(1);
    if (ar.isStoring()) {
        ar.arcaWriteObject(m_mask.get());
    } else {
        std::unique_ptr<ARoot> object(ar.arcaReadObject());
        // A record that is not an ABitmap stays in the unique_ptr and is deleted at scope end,
        // leaving the mask null.
        auto* mask = dynamic_cast<ABitmap*>(object.get());
        if (mask)
            object.release();
        m_mask.reset(mask);
    }
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
