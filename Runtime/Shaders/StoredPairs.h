#pragma once
// The stored form of a map: a "map" over the array of its "pair" elements ("first", "second"),
// which the shader module's assets fill from their own maps before writing and read back into
// them after reading.
#include <vector>

#include "Runtime/Serialize/Transfer/CommonStrings.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

template <class First, class Second>
struct StoredPair
{
    First first;
    Second second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template <class Pair>
struct StoredPairList
{
    std::vector<Pair> entries;
};

template <class Pair>
struct SerializeTraits<StoredPairList<Pair>>
{
    static const char* GetTypeString() { return CommonString::map; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(StoredPairList<Pair>& data, TransferFunction& transfer)
    {
        transfer.TransferArray(data.entries);
    }
};
