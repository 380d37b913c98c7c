/*
 * Wraps a vector of ARoot pointers; none of these calls deletes an object, and each index call
 * checks bounds and answers a bad index with nullptr or false instead of touching the vector.
 */
#include "host/core/AObList.h"

#include <algorithm>

int AObList::AddTail(ARoot* object)
{
    m_items.push_back(object);
    return GetCount() - 1;
}

int AObList::AddHead(ARoot* object)
{
    m_items.insert(m_items.begin(), object);
    return 0;
}

void AObList::AddTail(const AObList& other)
{
    // Appending the list to itself goes through a copy, because inserting a vector's own range
    // into it is undefined once it reallocates.
    if (&other == this) {
        std::vector<ARoot*> copy = m_items;
        m_items.insert(m_items.end(), copy.begin(), copy.end());
        return;
    }
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
}

ARoot* AObList::RemoveTail()
{
    // An empty list gives nullptr, the same value a stored null pointer gives.
    if (m_items.empty())
        return nullptr;
    ARoot* object = m_items.back();
    m_items.pop_back();
    return object;
}

ARoot* AObList::RemoveHead()
{
    if (m_items.empty())
        return nullptr;
    ARoot* object = m_items.front();
    m_items.erase(m_items.begin());
    return object;
}

ARoot* AObList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

bool AObList::SetAt(int index, ARoot* object)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_items[static_cast<size_t>(index)] = object;
    return true;
}

bool AObList::InsertAt(int index, ARoot* object)
{
    // The index may equal the count, which appends at the end.
    if (index < 0 || index > GetCount())
        return false;
    m_items.insert(m_items.begin() + index, object);
    return true;
}

ARoot* AObList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    ARoot* object = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return object;
}

int AObList::Find(const ARoot* object, int start) const
{
    // A negative start counts as 0; the first match at or after start is returned.
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        if (m_items[static_cast<size_t>(i)] == object)
            return i;
    }
    return -1;
}

bool AObList::Remove(const ARoot* object)
{
    // Only the first occurrence is removed.
    const int index = Find(object);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}
