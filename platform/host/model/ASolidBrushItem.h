// ASolidBrushItem: the paint of a solid brush as a document keeps it: a colour entry of the
// document and the host's brush options.
#pragma once

#include "host/core/AColorItem.h"

class ASolidBrushItem {
public:
    // color is not owned; it belongs to the document's colour list.
    ASolidBrushItem(const AColorItem* color, int flags) : m_color(color), m_flags(flags) {}

    const AColorItem* getColorItem() const { return m_color; }
    // Black when there is no colour entry.
    ARGBColor getColor() const { return m_color ? m_color->getColor() : ARGBColor{}; }
    int getFlags() const { return m_flags; }

private:
    const AColorItem* m_color;
    int m_flags;
};
