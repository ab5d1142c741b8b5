#pragma once
// The engine's growable array. Its buffer lives under the array's memory label and is
// allocated, grown and freed only through the memory manager's entry points. It can also wrap
// a buffer lent by the caller (the top bit of the capacity marks it): such a buffer is never
// reallocated or freed by the array; the first growth copies the elements into a buffer of the
// array's own. Growth doubles the capacity, starting from 1.
//
// Nothing here throws: an operation that needs room and cannot get it leaves the array as it
// was and reports failure (the memory manager has already logged the out-of-memory report).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/DynamicArrayFwd.h"
#include "Runtime/Core/Memory/MemoryManager.h"

template <class T, size_t Alignment>
class dynamic_array
{
public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}

    dynamic_array(size_t count, MemoryLabel label) : m_Label(label) { resize(count); }
    dynamic_array(size_t count, const T& value, MemoryLabel label) : m_Label(label) { resize(count, value); }
    dynamic_array(std::initializer_list<T> values, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        assign(values.begin(), values.end());
    }
    // `dynamic_array<int> a{kMemX}` would take the list constructor and hold the label as its first
    // element; this exact match refuses it at compile time (write `a(kMemX)`).
    template <typename Label>
        requires(std::is_same_v<Label, MemLabel> && std::is_convertible_v<MemLabel, T>)
    dynamic_array(std::initializer_list<Label>) = delete;

    // A copy owns its buffer, under the source's label, even when the source wraps borrowed memory.
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }

    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    ~dynamic_array() { release_buffer(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            release_buffer();
            m_Data = std::exchange(other.m_Data, nullptr);
            m_Label = other.m_Label;
            m_Size = std::exchange(other.m_Size, 0);
            m_Capacity = std::exchange(other.m_Capacity, 0);
        }
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    // Makes room for at least count elements; never shrinks. False when the memory could not be had.
    bool reserve(size_t count)
    {
        if (count <= capacity())
            return true;
        return owns_data() ? grow_owned(count) : move_to_owned(count);
    }

    // Appends one element; when full the capacity doubles (0 grows to 1). Null when out of memory.
    template <class... Args>
    T* emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            // The arguments may refer to elements of this array: build the value before the
            // buffer moves.
            T value(std::forward<Args>(args)...);
            if (!reserve(m_Size == 0 ? 1 : capacity() * 2))
                return nullptr;
            return construct_back(std::move(value));
        }
        return construct_back(std::forward<Args>(args)...);
    }

    bool push_back(const T& value) { return emplace_back(value) != nullptr; }
    bool push_back(T&& value) { return emplace_back(std::move(value)) != nullptr; }

    void pop_back()
    {
        --m_Size;
        std::destroy_at(m_Data + m_Size);
    }

    // New elements are value-initialised (or copies of value); the capacity grows to exactly count.
    bool resize(size_t count)
    {
        return resize_with(count, [](T* slot) noexcept(std::is_nothrow_default_constructible_v<T>) {
            ::new (static_cast<void*>(slot)) T();
        });
    }
    bool resize(size_t count, const T& value)
    {
        return resize_with(count, [&value](T* slot) noexcept(std::is_nothrow_copy_constructible_v<T>) {
            ::new (static_cast<void*>(slot)) T(value);
        });
    }

    // For plain elements only: new elements keep whatever the buffer held.
    bool resize_uninitialized(size_t count)
        requires std::is_trivially_copyable_v<T>
    {
        return resize_with(count, [](T*) noexcept {});
    }

    template <class InputIterator>
    bool assign(InputIterator first, InputIterator last)
    {
        const size_t count = size_t(std::distance(first, last));
        clear();
        if (!owns_data())
            release_buffer();
        if (!reserve(count))
            return false;
        std::uninitialized_copy(first, last, m_Data);
        m_Size = count;
        return true;
    }

    // Wraps memory lent by the caller: the array reads and writes it but never frees or grows
    // it; the first growth moves the elements to an owned buffer and leaves the lent one alone.
    void assign_external(T* data, size_t size, size_t capacity)
        requires std::is_trivially_copyable_v<T>
    {
        release_buffer();
        m_Data = data;
        m_Size = size;
        m_Capacity = uint64_t(capacity) | kBorrowedBit;
    }
    void assign_external(T* data, size_t size)
        requires std::is_trivially_copyable_v<T>
    {
        assign_external(data, size, size);
    }

    // Inserts before position (a position past the end appends); null when out of memory.
    T* insert(const_iterator position, const T& value)
    {
        const size_t index = std::min(size_t(position - m_Data), size_t(m_Size));
        if (!emplace_back(value))
            return nullptr;
        std::rotate(m_Data + index, m_Data + m_Size - 1, m_Data + m_Size);
        return m_Data + index;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }

    iterator erase(const_iterator first, const_iterator last)
    {
        T* begin = m_Data + (first - m_Data);
        T* end = m_Data + (last - m_Data);
        T* newEnd = std::move(end, m_Data + m_Size, begin);
        std::destroy(newEnd, m_Data + m_Size);
        m_Size -= size_t(end - begin);
        return begin;
    }

    void clear()
    {
        std::destroy(m_Data, m_Data + m_Size);
        m_Size = 0;
    }

    // The label is fixed for an owned buffer; it may change only while nothing is allocated.
    void set_memory_label(MemoryLabel label)
    {
        if (m_Data == nullptr || !owns_data())
            m_Label = label;
    }
    MemoryLabel get_memory_label() const { return m_Label; }

    bool owns_data() const { return (m_Capacity & kBorrowedBit) == 0; }
    size_t size() const { return size_t(m_Size); }
    size_t capacity() const { return size_t(m_Capacity & ~kBorrowedBit); }
    bool empty() const { return m_Size == 0; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    friend bool operator==(const dynamic_array& a, const dynamic_array& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr uint64_t kBorrowedBit = uint64_t(1) << 63;
    static constexpr int32_t kAlignment = int32_t(Alignment);

    // Byte size of count elements; a count whose bytes do not fit is passed on as the largest
    // size so that the memory manager refuses it with its overflow report.
    static uint64_t byte_size(size_t count)
    {
        return count > std::numeric_limits<uint64_t>::max() / sizeof(T) ? std::numeric_limits<uint64_t>::max()
                                                                        : uint64_t(count) * sizeof(T);
    }

    bool grow_owned(size_t count)
    {
        T* grown;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            grown = static_cast<T*>(KV_REALLOC_ALIGNED(m_Label, m_Data, byte_size(count), kAlignment));
            if (!grown)
                return false;
        }
        else
        {
            // Elements that are not plain bytes are moved one by one into the new buffer.
            grown = static_cast<T*>(KV_MALLOC_ALIGNED(m_Label, byte_size(count), kAlignment));
            if (!grown)
                return false;
            std::uninitialized_move(m_Data, m_Data + m_Size, grown);
            std::destroy(m_Data, m_Data + m_Size);
            if (m_Data)
                KV_FREE(m_Label, m_Data);
        }
        m_Data = grown;
        m_Capacity = count;
        return true;
    }

    bool move_to_owned(size_t count)
    {
        T* owned = static_cast<T*>(KV_MALLOC_ALIGNED(m_Label, byte_size(count), kAlignment));
        if (!owned)
            return false;
        if (m_Size != 0)
            std::memcpy(static_cast<void*>(owned), m_Data, size_t(m_Size) * sizeof(T));
        m_Data = owned;
        m_Capacity = count;
        return true;
    }

    template <class... Args>
    T* construct_back(Args&&... args)
    {
        T* slot = ::new (static_cast<void*>(m_Data + m_Size)) T(std::forward<Args>(args)...);
        ++m_Size;
        return slot;
    }

    template <class Construct>
    bool resize_with(size_t count, Construct construct)
    {
        if (count < m_Size)
        {
            std::destroy(m_Data + count, m_Data + m_Size);
            m_Size = count;
            return true;
        }
        if (!reserve(count))
            return false;
        // The size follows each element only when constructing one may throw; otherwise it is set
        // once, and the loop is a plain fill.
        for (T *slot = m_Data + m_Size, *end = m_Data + count; slot != end; ++slot)
        {
            construct(slot);
            if constexpr (!std::is_nothrow_invocable_v<Construct&, T*>)
                ++m_Size;
        }
        m_Size = count;
        return true;
    }

    void release_buffer()
    {
        if (owns_data())
        {
            std::destroy(m_Data, m_Data + m_Size);
            if (m_Data)
                KV_FREE(m_Label, m_Data);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    T* m_Data = nullptr;
    MemoryLabel m_Label;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};
