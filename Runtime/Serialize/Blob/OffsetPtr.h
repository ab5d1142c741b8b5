#pragma once
// A pointer stored as the distance from its own position to its target, so a blob of
// structures linked by these works wherever its bytes are copied. 0 means no target.
#include <cstddef>
#include <cstdint>

template <class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() { return IsNull() ? nullptr : reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(this) + m_Offset); }
    const T* Get() const
    {
        return IsNull() ? nullptr : reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + m_Offset);
    }
    T& operator[](size_t index) { return Get()[index]; }
    const T& operator[](size_t index) const { return Get()[index]; }
    T& operator*() { return *Get(); }
    const T& operator*() const { return *Get(); }
    T* operator->() { return Get(); }
    const T* operator->() const { return Get(); }
    int64_t GetOffset() const { return m_Offset; }
    // Points at target (null clears); the record must not move apart from its target afterwards.
    void Set(T* target)
    {
        m_Offset = target ? reinterpret_cast<uint8_t*>(target) - reinterpret_cast<uint8_t*>(this) : 0;
    }

private:
    int64_t m_Offset = 0;
};
