#pragma once
// Quantised number streams of stored meshes and compressed rotation curves: fixed-width unsigned
// integers packed least significant bit first across bytes with no gaps. The float form maps
// [start, start + range] onto 2^bits - 1 levels; the integer form takes the bits of its largest
// value; a rotation takes 32 bits (the largest component's index and sign, then the other three).
// Packed data come from files and downloads, so every unpack checks the bit size and that the
// bytes hold what it reads, and writes nothing when they do not.
//
// Quantised streams, least significant bit first: floats over [start, start + range] on 2^bits - 1
// levels (bits 0 when all values are equal; adjust adds ceil(log2 range)), rotations in 32 bits
// (index and sign of the largest component, 9 and 10 bits for the others), integers (PackInts,
// UnpackInts, 16- or 32-bit) in the bits of their largest value. Unpacking checks bit size (at most
// 32, at most 16 into 16-bit values), item count and bytes before writing anything: the vectors
// come from files. A float that is not a number packs as the range's start. Two float quantisers:
// meshes divide by the range; clips multiply by its single-precision reciprocal and round in floats
// (an empty vector keeps range -infinity, start +infinity and the bits asked for), so stored clips
// come back to the same bits.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct PackedBitVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data = dynamic_array<uint8_t>(kMemGeometry);
    uint8_t m_BitSize = 0;

    // The bit size is the bit count of the largest value (0 when all are 0).
    void PackInts(const uint32_t* values, int32_t count);
    void PackInts(const uint16_t* values, int32_t count);
    // Writes m_NumItems values; false, writing nothing, for a bit size above 32 (above 16 for
    // 16-bit values, which could not hold them) or data shorter than the items need.
    bool UnpackInts(uint32_t* destination) const;
    bool UnpackInts(uint16_t* destination) const;
    // Whether the bit size is one an unpack takes and the data hold all m_NumItems items: the
    // check a reader makes before it makes room for them.
    bool HoldsAllItems() const;
};

inline constexpr uint32_t kMaxPackedBitSize = 32;

// How a value finds its level. Meshes divide by the range (levels in double precision, an empty
// vector keeps range and start 0); clips multiply by the range's single-precision reciprocal and
// round in floats, an empty vector keeping range -infinity, start +infinity and its bit size, so
// stored clips come back to the same bits.
enum class FloatQuantiser
{
    kDivideByRange,
    kReciprocalOfRange,
};

// Packs chunkCount chunks of valuesPerChunk consecutive floats, chunkStride bytes apart. With
// adjust the bit size grows by ceil(log2(range)) (it shrinks for ranges below 1).
void PackFloats(PackedBitVector& vector, const float* source, int32_t valuesPerChunk, int32_t chunkStride,
                int32_t chunkCount, int32_t bitSize, bool adjust,
                FloatQuantiser quantiser = FloatQuantiser::kDivideByRange);
// Writes chunkCount chunks of valuesPerChunk floats (chunkStride bytes apart) from item
// firstItem on; chunkCount -1 reads every item. False, writing nothing, for a bit size above 32
// or data or items too few for the request.
bool UnpackFloats(const PackedBitVector& vector, float* destination, int32_t valuesPerChunk, int32_t chunkStride,
                  int32_t firstItem = 0, int32_t chunkCount = -1);

void PackRotations(PackedBitVector& vector, const Quaternionf* rotations, int32_t count);
// Writes m_NumItems rotations; false, writing nothing, when the data are short.
bool UnpackRotations(const PackedBitVector& vector, Quaternionf* destination);
