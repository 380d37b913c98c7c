// AObList: an ordered list of ARoot pointers, as the classic CObList. The list does not own
// what it holds; owners delete their objects themselves. Positions are indices from 0.
#pragma once

#include <vector>

class ARoot;

class AObList {
public:
    AObList() = default;
    // The classic form takes a block size; it is accepted and has no effect.
    AObList(int, int) {}

    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }

    // Add returns the index of the new entry.
    int AddTail(ARoot* object);
    int AddHead(ARoot* object);
    // Appends every entry of other, in order.
    void AddTail(const AObList& other);
    // Removes and returns the last or first entry; null when the list is empty.
    ARoot* RemoveTail();
    ARoot* RemoveHead();
    ARoot* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    ARoot* GetTail() const { return m_items.empty() ? nullptr : m_items.back(); }

    // The entry at index, or null when index is out of range.
    ARoot* GetAt(int index) const;
    // Replaces the entry at index; false when index is out of range.
    bool SetAt(int index, ARoot* object);
    // Inserts object before index; index == GetCount() appends. False when out of range.
    bool InsertAt(int index, ARoot* object);
    // Removes and returns the entry at index; null when out of range.
    ARoot* RemoveAt(int index);
    // Index of the first occurrence of object at or after start, or -1.
    int Find(const ARoot* object, int start = 0) const;
    // Removes the first occurrence of object; false when it is not in the list.
    bool Remove(const ARoot* object);
    void RemoveAll() { m_items.clear(); }

    std::vector<ARoot*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<ARoot*>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<ARoot*> m_items;
};
