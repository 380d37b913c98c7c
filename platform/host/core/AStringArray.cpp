/*
 * Wraps a vector of AString with bounds-checked access. A read out of range yields a shared empty
 * text, a write past the end grows the array, and a removal out of range is ignored.
 */
#include "host/core/AStringArray.h"

int AStringArray::Add(const AString& text)
{
    m_items.push_back(text);
    return GetSize() - 1;
}

const AString& AStringArray::GetAt(int index) const
{
    static const AString empty;
    if (index < 0 || index >= GetSize())
        return empty;
    return m_items[static_cast<size_t>(index)];
}

void AStringArray::SetAt(int index, const AString& text)
{
    if (index < 0)
        return;
    // Example: SetAt(5, t) on two entries grows the array to six, leaving 2 to 4 empty.
    if (index >= GetSize())
        m_items.resize(static_cast<size_t>(index) + 1);
    m_items[static_cast<size_t>(index)] = text;
}

void AStringArray::RemoveAt(int index)
{
    if (index >= 0 && index < GetSize())
        m_items.erase(m_items.begin() + index);
}
