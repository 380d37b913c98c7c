// ATransparentBitmap: a bitmap with a mask bitmap of the same pixel size whose grey values say
// how much of each pixel covers what lies below (0 nothing, 255 all). The mask travels with
// the bitmap: copied, stored and drawn with it.
#pragma once

#include "host/model/ABitmap.h"

class ATransparentBitmap : public ABitmap {
public:
    ATransparentBitmap();
    ~ATransparentBitmap() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new ATransparentBitmap(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    // Takes mask over (deleting the previous one); null removes the mask.
    void setMaskBitmap(ABitmap* mask);
    ABitmap* getMaskBitmap() const { return m_mask.get(); }

    int deepCopy(const ARoot& source) override;
    // The bitmap part, then the mask as an object record.
    int arcaSerialize(AArchive& ar) override;

protected:
    const HTOBitmap* getDrawMask() const override;

private:
    std::unique_ptr<ABitmap> m_mask;
};
