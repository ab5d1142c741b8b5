#pragma once
// The kind that describes a class instead of moving its data: one node per field, with the
// field's name, type name, byte size and meta flags, in the order of the class's body.
// Meta flags are inherited downward; Align marks the last child and its parent.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

class TypeTreeTransfer : public TransferBase
{
public:
    // objectStart and objectSize give the described object's range, whose fields get byte offsets.
    TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectStart, size_t objectSize);
    static constexpr bool kIsReading = false;

    // A second range (a script component's field block): offsets within it get bit 31.
    void SetSecondaryRange(const void* start, size_t size)
    {
        m_SecondaryStart = static_cast<const uint8_t*>(start);
        m_SecondarySize = size;
    }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferPrimitive(T&)
    {
        m_Tree.GetNode(m_Open).m_ByteSize = int32_t(sizeof(T));
    }
    template <class Container>
    void TransferArray(Container&, uint32_t metaFlags = 0)
    {
        using Element = std::remove_cvref_t<decltype(*std::declval<Container&>().data())>;
        int32_t size = 0;
        BeginArrayTransfer(CommonString::Array, CommonString::Array, size, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }
    void TransferPPtr(int32_t& instanceID) { TransferFileReference(instanceID, *this, false); }
    // A "TypelessData" array of "UInt8", aligned after.
    void TransferTypelessHeader(int32_t& size, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessBytes(int32_t, const void*) {}

    void BeginTransfer(const char* name, const char* typeName, const void* dataAddress, uint32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags);
    void EndArrayTransfer();
    void Align();
    void SetVersion(int32_t version) { m_Tree.GetNode(m_Open).m_Version = int16_t(version); }

    // The "Base" root named after the class.
    template <class T>
    void TransferRoot(T& object)
    {
        BeginTransfer("Base", T::kClassName, &object, 0);
        object.Transfer(*this);
        EndTransfer();
    }

private:
    TypeTree& m_Tree;
    TypeTreeCursor m_Open;
    const uint8_t* m_ObjectStart;
    size_t m_ObjectSize;
    const uint8_t* m_SecondaryStart = nullptr;
    size_t m_SecondarySize = 0;
    int32_t m_NextIndex = 0;
};
