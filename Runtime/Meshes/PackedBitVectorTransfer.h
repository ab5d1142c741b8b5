#pragma once
// The stored forms of the packed vectors ("PackedBitVector" in every form; the field decides which
// members are stored) and of the compressed rotation curve, in every transfer kind.
#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Meshes/PackedBitVector.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"

// Quantised floats: count, range, start, bytes, bit size.
struct PackedFloatsField
{
    PackedBitVector& vector;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vector.m_NumItems, "m_NumItems");
        transfer.Transfer(vector.m_Range, "m_Range");
        transfer.Transfer(vector.m_Start, "m_Start");
        TransferAlignedBytes(transfer, vector.m_Data, "m_Data");
        transfer.Transfer(vector.m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Integers: count, bytes, bit size.
struct PackedIntsField
{
    PackedBitVector& vector;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vector.m_NumItems, "m_NumItems");
        TransferAlignedBytes(transfer, vector.m_Data, "m_Data");
        transfer.Transfer(vector.m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Rotations, 32 bits each: count and bytes.
struct PackedRotationsField
{
    PackedBitVector& vector;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vector.m_NumItems, "m_NumItems");
        TransferAlignedBytes(transfer, vector.m_Data, "m_Data");
        transfer.Align();
    }
};

template <class Field, class TransferFunction>
void TransferPacked(TransferFunction& transfer, PackedBitVector& vector, const char* name)
{
    Field field{vector};
    transfer.Transfer(field, name);
}

template <class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    TransferPacked<PackedIntsField>(transfer, m_Times, "m_Times");
    TransferPacked<PackedRotationsField>(transfer, m_Values, "m_Values");
    TransferPacked<PackedFloatsField>(transfer, m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}
