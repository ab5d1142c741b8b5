#pragma once
// The streaming kinds: WriteTransfer appends each value to a CachedWriter in native order,
// ReadTransfer reads them back from a CachedReader, SwappedReadTransfer reads data of the
// other byte order. Strings and arrays are an int32 count then the elements; arrays of plain
// values move as one block. A count that cannot fit in what is left of the object's byte range
// is corruption: the reader is put into its out-of-bounds state and the container left empty,
// so a damaged file never asks for an unbounded allocation.
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/Transfer/CachedReader.h"
#include "Runtime/Serialize/Transfer/CachedWriter.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class WriteTransfer : public TransferBase
{
public:
    explicit WriteTransfer(uint32_t flags = 0) : TransferBase(flags) {}
    static constexpr bool kIsReading = false;

    CachedWriter& GetCachedWriter() { return m_Writer; }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferPrimitive(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Writer.Write(uint8_t(data ? 1 : 0));
        else
            m_Writer.Write(data);
    }
    template <class Container>
    void TransferArray(Container& container, uint32_t = 0)
    {
        using Element = std::remove_reference_t<decltype(*container.data())>;
        const int32_t size = int32_t(container.size());
        m_Writer.Write(size);
        if constexpr (SerializeTraits<Element>::kIsPlainValue)
            m_Writer.WriteBytes(container.data(), uint64_t(size) * sizeof(Element));
        else
            for (Element& element : container)
                Transfer(element, "data");
    }
    void TransferPPtr(int32_t& instanceID) { TransferFileReference(instanceID, *this, false); }
    void Align() { m_Writer.Align(); }
    // An untyped byte block: the count, then (after the owner has the bytes) the bytes and alignment.
    void TransferTypelessHeader(int32_t& size, const char*, uint32_t = 0) { m_Writer.Write(size); }
    void TransferTypelessBytes(int32_t size, const void* data)
    {
        if (size <= 0)
            return;
        m_Writer.WriteBytes(data, uint64_t(size));
        m_Writer.Align();
    }

    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }

private:
    CachedWriter m_Writer;
};

// The two binary read kinds differ only in byte order; Self is the concrete kind, so that
// nested fields dispatch to it without a virtual call.
template <bool kSwap, class Self>
class BinaryReadTransfer : public ReadingTransferBase
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0, MemoryLabel label = kMemDefault) : ReadingTransferBase(flags, label)
    {
    }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, self());
    }
    template <class Container>
    void TransferArray(Container& container, uint32_t = 0)
    {
        ReadArray(self(), container);
    }
    void TransferPPtr(int32_t& instanceID) { TransferFileReference(instanceID, self(), true); }
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(self());
    }
    static constexpr bool kIsReading = true;

    CachedReader& GetCachedReader() { return m_Reader; }

    template <class T>
    void TransferPrimitive(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Reader.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Reader.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }
    void Align() { m_Reader.Align(); }
    // An element count for a container the caller fills itself (the script fields' arrays of
    // classes): false, count 0 and the reader out of bounds when it cannot fit in the range.
    bool TransferArrayCount(int32_t& count, uint64_t minimumElementSize = 1)
    {
        return ReadCount(count, minimumElementSize);
    }
    // The stored count, never more than the bytes left, so the owner may allocate it.
    void TransferTypelessHeader(int32_t& size, const char*, uint32_t = 0) { ReadCount(size, 1); }
    // A null destination skips the bytes.
    void TransferTypelessBytes(int32_t size, void* data)
    {
        if (size <= 0)
            return;
        if (data)
            m_Reader.ReadBytes(data, uint64_t(size));
        else
            m_Reader.Skip(uint64_t(size));
        m_Reader.Align();
    }

protected:
    // The stored count, or false (reader put out of bounds) when elements of at least
    // minimumElementSize bytes cannot fit in the rest of the range.
    bool ReadCount(int32_t& count, uint64_t minimumElementSize)
    {
        TransferPrimitive(count);
        const uint64_t position = m_Reader.GetPosition();
        const uint64_t left = position < m_Reader.GetMaximumPosition() ? m_Reader.GetMaximumPosition() - position : 0;
        if (count >= 0 && uint64_t(count) <= left / minimumElementSize)
            return true;
        m_Reader.ReportCorruption();
        count = 0;
        return false;
    }

    template <class Derived, class Container>
    void ReadArray(Derived& self, Container& container)
    {
        using Element = std::remove_reference_t<decltype(*container.data())>;
        constexpr bool kBlock = SerializeTraits<Element>::kIsPlainValue && (!kSwap || sizeof(Element) == 1);
        int32_t count = 0;
        const bool fits = ReadCount(count, SerializeTraits<Element>::kIsPlainValue ? sizeof(Element) : 1);
        if (!ResizeForReading(container, fits ? size_t(count) : 0, m_MemoryLabel))
        {
            m_Reader.ReportCorruption();
            return;
        }
        if constexpr (kBlock)
            m_Reader.ReadBytes(container.data(), uint64_t(count) * sizeof(Element));
        else
            for (Element& element : container)
                self.Transfer(element, "data");
    }

    CachedReader m_Reader;

private:
    Self& self() { return static_cast<Self&>(*this); }
};

struct ResourceImageGroup;

class ReadTransfer : public BinaryReadTransfer<false, ReadTransfer>
{
public:
    using BinaryReadTransfer::BinaryReadTransfer;

    // The side images of the serialized file being read, for class bodies whose payloads lie
    // there; null outside such a read.
    void SetResourceImages(const ResourceImageGroup* images) { m_ResourceImages = images; }
    const ResourceImageGroup* GetResourceImages() const { return m_ResourceImages; }

private:
    const ResourceImageGroup* m_ResourceImages = nullptr;
};

class SwappedReadTransfer : public BinaryReadTransfer<true, SwappedReadTransfer>
{
public:
    using BinaryReadTransfer::BinaryReadTransfer;
};
