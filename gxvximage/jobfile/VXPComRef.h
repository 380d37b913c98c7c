// VXPComRef: holds one reference to a storage or stream and releases it when it goes out of
// scope, so that every early return of the job file writer lets go of what it opened.
#pragma once

#include <utility>

template <typename T>
class VXPComRef {
public:
    VXPComRef() = default;
    // Takes over one reference that the caller already holds.
    explicit VXPComRef(T* object) : m_object(object) {}
    ~VXPComRef() { reset(); }

    VXPComRef(const VXPComRef&) = delete;
    VXPComRef& operator=(const VXPComRef&) = delete;
    VXPComRef(VXPComRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    VXPComRef& operator=(VXPComRef&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // For the out-parameter of a creating call: lets go of the current object first.
    T** put()
    {
        reset();
        return &m_object;
    }
    // Hands the reference to the caller, who then releases it.
    T* release() { return std::exchange(m_object, nullptr); }
    void reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }

private:
    T* m_object = nullptr;
};
