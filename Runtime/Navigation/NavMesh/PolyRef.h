#pragma once
// The 64-bit name of a navigation polygon or off-mesh connection: index in bits 0-15, kind in
// bits 16-19, tile slot in bits 20-47, salt in bits 48-63. 0 names nothing. A reference stays
// valid only while its salt equals its slot's current salt.
#include <cstdint>

using PolyRef = uint64_t;

enum class PolyRefKind : uint32_t
{
    Polygon = 0,
    OffMeshConnection = 1,
};

constexpr uint32_t PolyRefIndexBits = 16;
constexpr uint32_t PolyRefKindBits = 4;
constexpr uint32_t PolyRefTileBits = 28;
constexpr uint32_t PolyRefSaltBits = 16;
constexpr uint32_t PolyRefKindShift = PolyRefIndexBits;
constexpr uint32_t PolyRefTileShift = PolyRefKindShift + PolyRefKindBits;
constexpr uint32_t PolyRefSaltShift = PolyRefTileShift + PolyRefTileBits;
constexpr uint64_t PolyRefIndexMask = (uint64_t(1) << PolyRefIndexBits) - 1;
constexpr uint64_t PolyRefKindMask = (uint64_t(1) << PolyRefKindBits) - 1;
constexpr uint64_t PolyRefTileMask = (uint64_t(1) << PolyRefTileBits) - 1;
constexpr uint64_t PolyRefSaltMask = (uint64_t(1) << PolyRefSaltBits) - 1;
static_assert(PolyRefSaltShift + PolyRefSaltBits == 64, "a reference fills 64 bits");

// Fields wider than their bits are cut to them: callers keep indices and salts in range.
constexpr PolyRef EncodePolyRef(uint32_t salt, uint32_t tileIndex, uint32_t index, PolyRefKind kind = PolyRefKind::Polygon)
{
    return ((uint64_t(salt) & PolyRefSaltMask) << PolyRefSaltShift) | ((uint64_t(tileIndex) & PolyRefTileMask) << PolyRefTileShift)
        | ((uint64_t(kind) & PolyRefKindMask) << PolyRefKindShift) | (uint64_t(index) & PolyRefIndexMask);
}
constexpr PolyRef EncodeTileRef(uint32_t salt, uint32_t tileIndex)
{
    return EncodePolyRef(salt, tileIndex, 0);
}
constexpr PolyRef EncodeConnectionRef(uint32_t salt, uint32_t slotIndex)
{
    return EncodePolyRef(salt, 0, slotIndex, PolyRefKind::OffMeshConnection);
}
constexpr uint32_t PolyRefIndex(PolyRef ref)
{
    return uint32_t(ref & PolyRefIndexMask);
}
constexpr uint32_t PolyRefKindValue(PolyRef ref)
{
    return uint32_t((ref >> PolyRefKindShift) & PolyRefKindMask);
}
constexpr uint32_t PolyRefTileIndex(PolyRef ref)
{
    return uint32_t((ref >> PolyRefTileShift) & PolyRefTileMask);
}
constexpr uint32_t PolyRefSalt(PolyRef ref)
{
    return uint32_t((ref >> PolyRefSaltShift) & PolyRefSaltMask);
}
constexpr bool IsConnectionRef(PolyRef ref)
{
    return PolyRefKindValue(ref) == uint32_t(PolyRefKind::OffMeshConnection);
}
