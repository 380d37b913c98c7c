// AMask: a render object that shows its content only inside an outline. Its children are the
// content, in drawing order, and last the clipping path; the path is never painted itself.
#pragma once

#include "host/model/AParent.h"

class AResult;

class AMask : public AParent {
public:
    AMask();
    ~AMask() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new AMask(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    // The result the mask belongs to (not owned).
    void setResultParent(AResult* result) { m_resultParent = result; }
    AResult* getResultParent() const { return m_resultParent; }

    // The clipping path: the last child; null while there are fewer than two children.
    AObject* getClipPath() const;
    // Draws the content; the outline is not applied. The outlines made here are those of
    // bitmaps, their own rectangles, which the content fills exactly.
    int draw(ADevice* device, ADrawInfo* info) override;

private:
    AResult* m_resultParent = nullptr;
};
