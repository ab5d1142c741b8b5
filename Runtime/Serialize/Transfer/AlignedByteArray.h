#pragma once
// A byte array followed by alignment inside its own node, as strings are: the array node carries
// the align mark, so the stream is aligned right after the bytes.
#include "Runtime/Serialize/Transfer/CommonStrings.h"

template <class Container>
struct AlignedByteArray
{
    Container& bytes;
    static const char* GetTypeString() { return CommonString::vector; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferArray(bytes);
        transfer.Align();
    }
};

template <class TransferFunction, class Container>
void TransferAlignedBytes(TransferFunction& transfer, Container& bytes, const char* name, uint32_t flags = 0)
{
    AlignedByteArray<Container> field{bytes};
    transfer.Transfer(field, name, flags);
}
