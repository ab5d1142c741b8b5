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
