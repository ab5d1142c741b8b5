#pragma once
// An asset's compiled constant with its size field, in every transfer kind: the size first
// ("unsigned int"), then the constant's record. The size is what the constant took in its
// block chain when it was stored; a read reserves one block of it before it makes the constant,
// and then reads into it. A damaged size asks for no more than the bytes left to read, times what
// the constant's memory form may take per stored byte, plus the constant's own record. The
// constant's parts come from the owner's allocator, which the transfer carries in its user data
// meanwhile.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/BlobTransfer.h"

namespace pelvaro::animation
{
// The bytes a constant's memory form takes at most per stored byte (a constant of many small
// records, each with its pointers, takes more than its stream).
template <class Constant>
inline constexpr uint64_t kConstantMemoryPerStoredByte = 1;

template <class TransferFunction>
uint64_t BytesLeftToRead(TransferFunction& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    uint64_t position = reader.GetPosition();
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        position = transfer.GetCurrentPosition();
    return position < reader.GetMaximumPosition() ? reader.GetMaximumPosition() - position : 0;
}

// The first damage the walk met, or null. After a reading or writing walk the constant is set
// unless memory ran out.
template <class Constant, class TransferFunction>
const char* TransferConstant(TransferFunction& transfer, memory::ChainedAllocator& allocator, Constant*& constant,
                             const char* name, uint32_t& size, const char* sizeName)
{
    BlobTransferContext context{&allocator};
    void* outerUserData = transfer.GetUserData();
    transfer.SetUserData(&context);
    transfer.Transfer(size, sizeName);
    if constexpr (kIsTypeTreeKind<TransferFunction>)
    {
        Constant described;
        transfer.Transfer(described, name);
    }
    else if constexpr (!kIsRemapKind<TransferFunction>)
    {
        if (!constant)
        {
            if constexpr (TransferFunction::kIsReading)
                allocator.Reserve(size_t(std::min<uint64_t>(
                    size, BytesLeftToRead(transfer) * kConstantMemoryPerStoredByte<Constant> + sizeof(Constant))));
            constant = ConstructBlobPart<Constant>(context);
        }
        if (constant)
            transfer.Transfer(*constant, name);
    }
    transfer.SetUserData(outerUserData);
    return context.fault;
}
} // namespace pelvaro::animation
