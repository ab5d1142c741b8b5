#pragma once
// The stored forms of a value array's description: each ValueConstant as four "unsigned int"s,
// the array as a "vector" of them. A read gives new elements the kind "none" (10) first, so a
// stored element lacking a field keeps that default.
#include "Runtime/Animator/Evaluation/BlobTransfer.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

template <>
struct SerializeTraits<pelvaro::ValueConstant>
{
    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    static constexpr uint64_t kStoredSize = 16;
    template <class TransferFunction>
    static void Transfer(pelvaro::ValueConstant& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_ID, "m_ID");
        transfer.Transfer(value.m_TypeID, "m_TypeID");
        transfer.Transfer(value.m_Type, "m_Type");
        transfer.Transfer(value.m_Index, "m_Index");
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
