/*
 * Plugs Hash128, Matrix3x4f and a hash-to-int map entry into the templated transfer code, so one
 * description of each serves every transfer function. The two traits are found by template
 * specialisation, so this header must be included wherever such values are transferred.
 */
#pragma once
// Stored forms the lighting data share: a hash as its sixteen bytes, the 3x4 matrix row by row,
// and one (hash, int) entry of a stored map.
#include <cstdint>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"

template <>
struct SerializeTraits<Hash128>
{
    static const char* GetTypeString() { return SerializedHash128::GetTypeString(); }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(Hash128& hash, TransferFunction& transfer)
    {
        SerializedHash128{hash}.Transfer(transfer);
    }
};

template <>
struct FloatFieldLayout<Matrix3x4f>
{
    static constexpr bool kDefined = true;
    static constexpr size_t kCount = 12;
    // The elements can't be moved as one block of floats, so each goes through Field in the order
    // of kNames.
    static constexpr bool kStoredInMemoryOrder = false;
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kTypeName = "Matrix3x4f";
    static constexpr const char* kNames[] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                             "e12", "e13", "e20", "e21", "e22", "e23"};

    // Index 6 gives row 6 / 4 = 1 and column 6 % 4 = 2, the element stored as e12.
    static float& Field(Matrix3x4f& matrix, size_t index) { return matrix.Get(int(index / 4), int(index % 4)); }
};

struct StoredHashIndexPair
{
    Hash128 first;
    int32_t second = 0;

    static const char* GetTypeString() { return CommonString::pair; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // A map entry is stored as a pair, so the fields keep the names first and second.
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
using StoredHashIndexMap = SerializedSequence<StoredHashIndexPair, SerializedMapForm>;
