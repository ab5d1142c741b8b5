#pragma once
// How blob records appear in the transfer kinds. An OffsetPtr field is a node "OffsetPtr" whose
// "data" child is the target (in a stream the target's fields stand in its place); a blob array
// (a 32-bit count and an OffsetPtr) is a "vector"; a fixed-capacity array is a "staticvector",
// always written at its capacity and read keeping what fits.
//
// Reading and writing kinds carry a BlobTransferContext in their user data: the allocator that
// null targets and resized arrays come from, and the first damage the read met. Stored counts
// are never trusted beyond the bytes left: a count whose elements cannot fit reads as empty and
// is reported, so a damaged stream never asks for more memory than a small multiple of its size.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Serialize/Blob/OffsetPtr.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace pelvaro
{
struct BlobTransferContext
{
    memory::Allocator* allocator = nullptr;
    // The first damage met while reading (null when none): the record read is not to be used.
    const char* fault = nullptr;

    void Report(const char* damage)
    {
        if (!fault)
            fault = damage;
    }
};

inline constexpr const char* kFaultCountExceedsBytes = "a stored count exceeds the bytes left";
inline constexpr const char* kFaultOutOfMemory = "no memory for a part";

template <class TransferFunction>
constexpr bool kIsBinaryReadKind =
    std::is_same_v<TransferFunction, ReadTransfer> || std::is_same_v<TransferFunction, SwappedReadTransfer>;
template <class TransferFunction>
constexpr bool kIsTypeTreeKind = std::is_same_v<TransferFunction, TypeTreeTransfer>;
template <class TransferFunction>
constexpr bool kIsRemapKind = std::is_same_v<TransferFunction, RemapTransfer>;

// The context of a reading or writing kind; a walk without one gets a context with no
// allocator, whose every allocation fails and is reported.
template <class TransferFunction>
BlobTransferContext& GetBlobContext(TransferFunction& transfer)
{
    thread_local BlobTransferContext detached;
    auto* context = static_cast<BlobTransferContext*>(transfer.GetUserData());
    return context ? *context : detached;
}

template <class T>
T* ConstructBlobPart(BlobTransferContext& context)
{
    T* target = context.allocator ? context.allocator->Construct<T>() : nullptr;
    if (!target)
        context.Report(kFaultOutOfMemory);
    return target;
}

template <class T>
struct IsOffsetPtr : std::false_type
{
};
template <class T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
    using Target = T;
};

// The bytes one element takes in a stream at least: the bound a stored count is checked against.
// An element of an array of pointers is stored as its target's fields.
template <class T>
constexpr uint64_t BlobStoredSize()
{
    if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else if constexpr (IsOffsetPtr<T>::value)
        return BlobStoredSize<typename IsOffsetPtr<T>::Target>();
    else if constexpr (requires { SerializeTraits<T>::kStoredSize; })
        return SerializeTraits<T>::kStoredSize;
    else if constexpr (requires { T::kStoredSize; })
        return T::kStoredSize;
    else
    {
        // Plain values are stored as in memory.
        static_assert(SerializeTraits<T>::kIsPlainValue, "a blob element needs its least stored size");
        return sizeof(T);
    }
}

// A blob array seen as a container by the transfer kinds.
template <class T>
class BlobArrayView
{
public:
    BlobArrayView(uint32_t& count, OffsetPtr<T>& elements, BlobTransferContext* context)
        : m_Count(count), m_Elements(elements), m_Context(context)
    {
    }
    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    T* data() { return m_Elements.Get(); }
    T* begin() { return data(); }
    T* end() { return data() + m_Count; }
    // New default elements from the context's allocator (the old storage stays with it); false
    // and empty when there is no memory for them.
    bool resize(size_t count)
    {
        T* elements = count && m_Context && m_Context->allocator ? m_Context->allocator->ConstructArray<T>(count) : nullptr;
        if (count && !elements)
        {
            if (m_Context)
                m_Context->Report(kFaultOutOfMemory);
            count = 0;
        }
        m_Elements.Set(elements);
        m_Count = uint32_t(count);
        return count == 0 || elements;
    }

private:
    uint32_t& m_Count;
    OffsetPtr<T>& m_Elements;
    BlobTransferContext* m_Context;
};

template <class T>
bool ResizeForReading(BlobArrayView<T>& view, size_t size, MemoryLabel)
{
    return view.resize(size);
}

// A fixed-capacity array seen as a container: its size is the capacity until a read resizes it
// to the stored size, of which it keeps what fits.
template <class T, size_t N>
class StaticArrayView
{
public:
    explicit StaticArrayView(T (&elements)[N]) : m_Elements(elements) {}
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T* data() { return m_Elements; }
    T* begin() { return m_Elements; }
    T* end() { return m_Elements + m_Size; }
    void resize(size_t storedSize) { m_Size = std::min(storedSize, N); }

private:
    T (&m_Elements)[N];
    size_t m_Size = N;
};

// The binary read of an array's elements: the stored count is bounded by the bytes left, the
// elements that the container cannot take are read into scratch so the stream stays in step.
template <class TransferFunction, class Container>
void ReadBlobArrayElements(TransferFunction& transfer, Container& container)
{
    using Element = std::remove_reference_t<decltype(*container.data())>;
    int32_t count = 0;
    if (!transfer.TransferArrayCount(count, BlobStoredSize<Element>()))
        GetBlobContext(transfer).Report(kFaultCountExceedsBytes);
    ResizeForReading(container, size_t(count), kMemAnimation);
    const size_t kept = std::min(container.size(), size_t(count));
    if constexpr (SerializeTraits<Element>::kIsPlainValue)
    {
        // Stored as in memory: one run of bytes, the elements the container cannot take passed over.
        CachedReader& reader = transfer.GetCachedReader();
        reader.ReadBytes(container.data(), uint64_t(kept) * sizeof(Element));
        reader.Skip(uint64_t(size_t(count) - kept) * sizeof(Element));
        if constexpr (std::is_same_v<TransferFunction, SwappedReadTransfer>)
            for (size_t i = 0; i < kept; ++i)
            {
                if constexpr (std::is_arithmetic_v<Element>)
                    SwapEndianBytes(container.data()[i]);
                else
                    SerializeTraits<Element>::SwapStoredBytes(container.data()[i]);
            }
        return;
    }
    for (size_t i = 0; i < size_t(count); ++i)
    {
        if (i < kept)
            transfer.Transfer(container.data()[i], "data");
        else if constexpr (IsOffsetPtr<Element>::value)
        {
            // A pointer's stream form is its target's fields.
            typename IsOffsetPtr<Element>::Target scratch{};
            transfer.Transfer(scratch, "data");
        }
        else
        {
            Element scratch{};
            transfer.Transfer(scratch, "data");
        }
    }
}

template <class TransferFunction, class Container>
void TransferBlobContainer(TransferFunction& transfer, Container& container)
{
    if constexpr (kIsRemapKind<TransferFunction>)
        return;
    else if constexpr (kIsBinaryReadKind<TransferFunction>)
        ReadBlobArrayElements(transfer, container);
    else
        transfer.TransferArray(container);
}

// The target of a field's OffsetPtr; reading and writing kinds first give a null one a fresh
// default target (a stream always holds every part; a checked read only one that is stored).
template <class T, class TransferFunction>
void TransferBlobPtr(TransferFunction& transfer, OffsetPtr<T>& pointer, const char* name, uint32_t metaFlags = 0)
{
    if constexpr (kIsRemapKind<TransferFunction>)
        return;
    else
        transfer.Transfer(pointer, name, metaFlags);
}

template <class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& elements, const char* name,
                       uint32_t metaFlags = 0)
{
    BlobArrayView<T> view(count, elements, &GetBlobContext(transfer));
    transfer.Transfer(view, name, metaFlags);
}

template <class T, size_t N, class TransferFunction>
void TransferStaticArray(TransferFunction& transfer, T (&elements)[N], const char* name)
{
    StaticArrayView<T, N> view(elements);
    transfer.Transfer(view, name);
}
} // namespace pelvaro

template <class T>
struct SerializeTraits<OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(OffsetPtr<T>& pointer, TransferFunction& transfer)
    {
        // Reached in a checked read only when the field is stored, so an absent one stays null.
        if constexpr (!pelvaro::kIsTypeTreeKind<TransferFunction>)
            if (pointer.IsNull())
                pointer.Set(pelvaro::ConstructBlobPart<T>(pelvaro::GetBlobContext(transfer)));
        if (T* target = pointer.Get())
            transfer.Transfer(*target, "data");
        else
        {
            // The type tree describes an absent target; a read without memory for it keeps the
            // stream in step through scratch.
            T scratch;
            transfer.Transfer(scratch, "data");
        }
    }
};

template <class T>
struct SerializeTraits<pelvaro::BlobArrayView<T>>
{
    static const char* GetTypeString() { return CommonString::vector; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(pelvaro::BlobArrayView<T>& view, TransferFunction& transfer)
    {
        pelvaro::TransferBlobContainer(transfer, view);
    }
};

template <class T, size_t N>
struct SerializeTraits<pelvaro::StaticArrayView<T, N>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(pelvaro::StaticArrayView<T, N>& view, TransferFunction& transfer)
    {
        pelvaro::TransferBlobContainer(transfer, view);
    }
};
