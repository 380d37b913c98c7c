// AStringArray: an ordered array of AString, as the classic CStringArray.
#pragma once

#include "host/core/AString.h"

#include <vector>

class AStringArray {
public:
    // Appends text; returns its index.
    int Add(const AString& text);
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    // The text at index; an empty text for an index out of range.
    const AString& GetAt(int index) const;
    // Sets the text at index, growing the array with empty texts when index is past its end.
    void SetAt(int index, const AString& text);
    const AString& operator[](int index) const { return GetAt(index); }
    void RemoveAt(int index);
    void RemoveAll() { m_items.clear(); }

    std::vector<AString>::const_iterator begin() const { return m_items.begin(); }
    std::vector<AString>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<AString> m_items;
};
