#pragma once
// The stored forms of a value array's description: each ValueConstant as four "unsigned int"s,
// the array as a "vector" of them. A read gives new elements the kind "none" (10) first, so a
// stored element lacking a field keeps that default.
#include "Runtime/Animator/Evaluation/BlobTransfer.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

// Stored as in memory (four 32-bit words in order), so arrays of them move as one block.
template <>
struct SerializeTraits<pelvaro::ValueConstant>
{
    static constexpr const char* kNames[] = {"m_ID", "m_TypeID", "m_Type", "m_Index"};
    static_assert(sizeof(pelvaro::ValueConstant) == 4 * sizeof(uint32_t));

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    static constexpr uint64_t kStoredSize = 16;
    template <class TransferFunction>
    static void Transfer(pelvaro::ValueConstant& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_ID, kNames[0]);
        transfer.Transfer(value.m_TypeID, kNames[1]);
        transfer.Transfer(value.m_Type, kNames[2]);
        transfer.Transfer(value.m_Index, kNames[3]);
    }
    // A stored node with exactly the four words: checked reads take arrays of it in one block.
    static bool MatchesStoredLayout(const TypeTreeCursor& node)
    {
        if (!SerializeStringsEqual(node.Type(), GetTypeString()))
            return false;
        size_t index = 0;
        for (TypeTreeCursor field = node.FirstChild(); !field.IsNull(); field = field.NextSibling(), ++index)
            if (index == 4 || !SerializeStringsEqual(field.Name(), kNames[index]) ||
                !SerializeStringsEqual(field.Type(), CommonString::unsigned_int) ||
                field.GetNode().m_ByteSize != int32_t(sizeof(uint32_t)))
                return false;
        return index == 4;
    }
    static void SwapStoredBytes(pelvaro::ValueConstant& value)
    {
        SwapEndianBytes(value.m_ID);
        SwapEndianBytes(value.m_TypeID);
        SwapEndianBytes(value.m_Type);
        SwapEndianBytes(value.m_Index);
    }
};

template <>
struct SerializeTraits<pelvaro::ValueArrayConstant>
{
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    static constexpr uint64_t kStoredSize = 4;
    template <class TransferFunction>
    static void Transfer(pelvaro::ValueArrayConstant& values, TransferFunction& transfer)
    {
        pelvaro::TransferBlobArray(transfer, values.m_Count, values.m_ValueArray, "m_ValueArray");
    }
};

namespace pelvaro::animation
{
// A value array's bools, stored as "bool" bytes taken as they are, the array aligned after them.
struct StoredBool
{
    uint8_t value = 0;
};
static_assert(sizeof(StoredBool) == 1);

class StoredBoolArrayView
{
public:
    StoredBoolArrayView(uint32_t& count, OffsetPtr<uint8_t>& bytes, BlobTransferContext* context)
        : m_Bytes(count, bytes, context)
    {
    }
    size_t size() const { return m_Bytes.size(); }
    bool empty() const { return m_Bytes.empty(); }
    StoredBool* data() { return reinterpret_cast<StoredBool*>(m_Bytes.data()); }
    StoredBool* begin() { return data(); }
    StoredBool* end() { return data() + size(); }
    bool resize(size_t count) { return m_Bytes.resize(count); }

private:
    BlobArrayView<uint8_t> m_Bytes;
};

inline bool ResizeForReading(StoredBoolArrayView& view, size_t size, MemoryLabel)
{
    return view.resize(size);
}
} // namespace pelvaro::animation

template <>
struct SerializeTraits<pelvaro::animation::StoredBool>
{
    static const char* GetTypeString() { return CommonString::bool_; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(pelvaro::animation::StoredBool& stored, TransferFunction& transfer)
    {
        transfer.TransferPrimitive(stored.value);
    }
    static bool MatchesStoredLayout(const TypeTreeCursor& node)
    {
        return SerializeStringsEqual(node.Type(), GetTypeString()) && node.GetNode().m_ByteSize == 1;
    }
    static void SwapStoredBytes(pelvaro::animation::StoredBool&) {}
};

template <>
struct SerializeTraits<pelvaro::animation::StoredBoolArrayView>
{
    static const char* GetTypeString() { return CommonString::vector; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(pelvaro::animation::StoredBoolArrayView& view, TransferFunction& transfer)
    {
        pelvaro::TransferBlobContainer(transfer, view);
        transfer.Align();
    }
};

// The typed values: bools (aligned after), ints, floats, then positions, quaternions and scales
// as float4s, whose storage is 16-byte aligned.
template <>
struct SerializeTraits<pelvaro::ValueArray>
{
    static const char* GetTypeString() { return "ValueArray"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    static constexpr uint64_t kStoredSize = 24;
    template <class TransferFunction>
    static void Transfer(pelvaro::ValueArray& values, TransferFunction& transfer)
    {
        pelvaro::animation::StoredBoolArrayView bools(values.m_BoolCount, values.m_BoolValues,
                                                      &pelvaro::GetBlobContext(transfer));
        transfer.Transfer(bools, "m_BoolValues");
        transfer.Align();
        pelvaro::TransferBlobArray(transfer, values.m_IntCount, values.m_IntValues, "m_IntValues");
        pelvaro::TransferBlobArray(transfer, values.m_FloatCount, values.m_FloatValues, "m_FloatValues");
        pelvaro::TransferBlobArray(transfer, values.m_PositionCount, values.m_PositionValues, "m_PositionValues");
        pelvaro::TransferBlobArray(transfer, values.m_QuaternionCount, values.m_QuaternionValues,
                                   "m_QuaternionValues");
        pelvaro::TransferBlobArray(transfer, values.m_ScaleCount, values.m_ScaleValues, "m_ScaleValues");
    }
};
