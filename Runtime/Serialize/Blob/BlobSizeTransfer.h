#pragma once
// Walks a record in field order and keeps the byte size its blob image takes: a value of an
// aligned kind (a four-float vector, a transform's parts) rounds the size up to its alignment
// before and after its fields, a number rounds up to its own size and adds it, a bool adds one
// byte, an array adds its 32-bit count and a pointer. The blob writer's reduce-copy mode sizes
// each field with it before pushing the field as a region of its own.
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/Transfer/TransferBase.h"

class BlobSizeTransfer : public TransferBase
{
public:
    explicit BlobSizeTransfer(uint32_t pointerSize = 8) : TransferBase(0), m_PointerSize(pointerSize) {}
    static constexpr bool kIsReading = false;

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        if constexpr (requires { T::kBlobAlignment; })
        {
            AlignTo(T::kBlobAlignment);
            SerializeTraits<T>::Transfer(data, *this);
            AlignTo(T::kBlobAlignment);
        }
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferPrimitive(T&)
    {
        if constexpr (!std::is_same_v<T, bool>)
            AlignTo(sizeof(T));
        m_Size += sizeof(T);
    }
    template <class Container>
    void TransferArray(Container&, uint32_t = 0)
    {
        AlignTo(sizeof(uint32_t));
        m_Size += sizeof(uint32_t);
        AlignTo(m_PointerSize);
        m_Size += m_PointerSize;
    }
    void Align() {}

    // The root, named "Base" in the other kinds.
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }

    uint64_t GetSize() const { return m_Size; }

private:
    void AlignTo(uint64_t alignment) { m_Size = (m_Size + alignment - 1) & ~(alignment - 1); }

    uint32_t m_PointerSize;
    uint64_t m_Size = 0;
};
