#pragma once
// The runtime's two math value types: float4 (vectors with w 0, quaternions x, y, z with w real,
// sign vectors, per-axis limits) and xform (translation, rotation, scale). Both are stored as
// their floats in memory order, so arrays of them move as one block and a checked read of a
// field stored in that layout is one read.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/ObjectModel/MathTransfers.h"

namespace pelvaro::math
{
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr uint64_t kStoredSize = 16;
    friend bool operator==(const float4&, const float4&) = default;
};

constexpr float4 kIdentityQuaternion{0, 0, 0, 1};
constexpr float4 kUnitScale{1, 1, 1, 1};

struct alignas(16) xform
{
    float4 t{0, 0, 0, 0};
    float4 q = kIdentityQuaternion;
    float4 s = kUnitScale;

    static constexpr uint64_t kStoredSize = 48;
    friend bool operator==(const xform&, const xform&) = default;
};
} // namespace pelvaro::math

template <>
struct FloatFieldLayout<pelvaro::math::float4>
    : MemberFloatFields<pelvaro::math::float4, &pelvaro::math::float4::x, &pelvaro::math::float4::y,
                        &pelvaro::math::float4::z, &pelvaro::math::float4::w>
{
    static constexpr const char* kTypeName = "float4";
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
};

template <>
struct SerializeTraits<pelvaro::math::xform>
{
    using float4Traits = SerializeTraits<pelvaro::math::float4>;
    static_assert(sizeof(pelvaro::math::xform) == 3 * sizeof(pelvaro::math::float4));

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(pelvaro::math::xform& x, TransferFunction& transfer)
    {
        transfer.Transfer(x.t, "t");
        transfer.Transfer(x.q, "q");
        transfer.Transfer(x.s, "s");
    }
    // "t", "q" and "s", each a float4 in its own layout.
    static bool MatchesStoredLayout(const TypeTreeCursor& node)
    {
        if (!SerializeStringsEqual(node.Type(), GetTypeString()))
            return false;
        static constexpr const char* kNames[] = {"t", "q", "s"};
        size_t index = 0;
        for (TypeTreeCursor field = node.FirstChild(); !field.IsNull(); field = field.NextSibling(), ++index)
            if (index == 3 || !SerializeStringsEqual(field.Name(), kNames[index]) ||
                !float4Traits::MatchesStoredLayout(field))
                return false;
        return index == 3;
    }
    static void SwapStoredBytes(pelvaro::math::xform& x)
    {
        float4Traits::SwapStoredBytes(x.t);
        float4Traits::SwapStoredBytes(x.q);
        float4Traits::SwapStoredBytes(x.s);
    }
};
