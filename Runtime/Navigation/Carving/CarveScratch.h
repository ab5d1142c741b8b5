#pragma once
// Scratch of one carve job. Every array takes its memory from the navigation layer's temporary
// allocations and gives it back when it goes; a refused allocation throws CarveScratchExhausted,
// which BuildCarvedTile turns into "no data", so nothing half-built escapes. A value past what a
// tile can index throws CarveLimitExceeded (the tile is reported as failed).
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"

struct CarveScratchExhausted
{
};

struct CarveLimitExceeded
{
};

template <class T>
class CarveScratchArray
{
    static_assert(std::is_trivially_copyable_v<T>, "scratch is copied by bytes");

public:
    CarveScratchArray() = default;
    CarveScratchArray(const CarveScratchArray&) = delete;
    CarveScratchArray& operator=(const CarveScratchArray&) = delete;
    ~CarveScratchArray() { NavTempFree(m_Data); }

    int size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](int i) { return m_Data[i]; }
    const T& operator[](int i) const { return m_Data[i]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& back() { return m_Data[m_Size - 1]; }

    void clear() { m_Size = 0; }
    void reserve(int capacity)
    {
        if (capacity > m_Capacity)
            Reallocate(capacity);
    }
    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
        {
            const T copy = value; // value may live in this array
            Reallocate(m_Capacity < 8 ? 8 : 2 * m_Capacity);
            m_Data[m_Size++] = copy;
            return;
        }
        m_Data[m_Size++] = value;
    }
    void pop_back() { --m_Size; }
    // New entries are value-initialised.
    void resize(int size)
    {
        reserve(size);
        for (int i = m_Size; i < size; ++i)
            new (&m_Data[i]) T();
        m_Size = size;
    }
    void assign(int size, const T& value)
    {
        reserve(size);
        for (int i = 0; i < size; ++i)
            m_Data[i] = value;
        m_Size = size;
    }
    // Keeps the order of the rest.
    void erase(int index)
    {
        std::memmove(static_cast<void*>(m_Data + index), m_Data + index + 1, sizeof(T) * size_t(m_Size - index - 1));
        --m_Size;
    }
    void erase_front(int count)
    {
        std::memmove(static_cast<void*>(m_Data), m_Data + count, sizeof(T) * size_t(m_Size - count));
        m_Size -= count;
    }
    void swap(CarveScratchArray& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    void Reallocate(int capacity)
    {
        // No tile needs a gigabyte of one kind of scratch.
        if (size_t(capacity) * sizeof(T) > (size_t(1) << 30))
            throw CarveLimitExceeded();
        T* grown = static_cast<T*>(NavTempAlloc(sizeof(T) * size_t(capacity)));
        if (grown == nullptr)
            throw CarveScratchExhausted();
        if (m_Size > 0)
            std::memcpy(static_cast<void*>(grown), m_Data, sizeof(T) * size_t(m_Size));
        NavTempFree(m_Data);
        m_Data = grown;
        m_Capacity = capacity;
    }

    T* m_Data = nullptr;
    int m_Size = 0;
    int m_Capacity = 0;
};

// A fixed array of Fixed entries that continues in scratch memory once it is full, so the common
// small case allocates nothing and a large one never writes past the fixed part.
template <class T, int Fixed>
class CarveSpillArray
{
public:
    CarveSpillArray() = default;
    CarveSpillArray(const CarveSpillArray&) = delete;
    CarveSpillArray& operator=(const CarveSpillArray&) = delete;

    int size() const { return m_Size; }
    T* data() { return m_Spilled ? m_Heap.data() : m_Fixed; }
    const T* data() const { return m_Spilled ? m_Heap.data() : m_Fixed; }
    T& operator[](int i) { return data()[i]; }
    const T& operator[](int i) const { return data()[i]; }
    bool spilled() const { return m_Spilled; }

    void clear()
    {
        m_Size = 0;
        m_Heap.clear();
    }
    void push_back(const T& value)
    {
        if (!m_Spilled && m_Size == Fixed)
        {
            m_Heap.reserve(2 * Fixed);
            for (int i = 0; i < m_Size; ++i)
                m_Heap.push_back(m_Fixed[i]);
            m_Spilled = true;
        }
        if (m_Spilled)
            m_Heap.push_back(value);
        else
            m_Fixed[m_Size] = value;
        ++m_Size;
    }
    void assign(int size, const T& value)
    {
        clear();
        for (int i = 0; i < size; ++i)
            push_back(value);
    }

private:
    T m_Fixed[Fixed];
    CarveScratchArray<T> m_Heap;
    int m_Size = 0;
    bool m_Spilled = false;
};
