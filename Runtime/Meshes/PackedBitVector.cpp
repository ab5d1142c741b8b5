/*
 * Packs floats, rotations and unsigned integers into a PackedBitVector and reads them back. The
 * packers share one path: they settle the item count and field width, let ResizeZeroed make room,
 * then append fields through a BitWriter. The unpackers first ask HoldsItems whether the bytes
 * cover the request, and only then decode, because BitReader relies on that check. Float and
 * integer packing leave their width in m_BitSize for the unpacker, while rotations use a fixed 32
 * bits and do not touch that field.
 */
#include "Runtime/Meshes/PackedBitVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// 2^bits - 1 without overflow at 32 bits.
uint64_t LevelsOf(uint32_t bits)
{
    return (uint64_t(1) << bits) - 1;
}

// Appends fixed-width fields to zeroed bytes, least significant bit first.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    // Splits the value at byte boundaries, low bits first. A 10-bit field at position 12 puts its
    // low 4 bits in the top half of byte 1 and the other 6 in the bottom of byte 2.
    void Write(uint64_t value, uint32_t bits)
    {
        for (uint32_t written = 0; written < bits;)
        {
            const uint32_t offset = uint32_t(m_Position & 7);
            const uint32_t take = std::min(8 - offset, bits - written);
            // The OR keeps fields already in this byte, so it needs the bits above them to be zero
            // still.
            m_Data[m_Position >> 3] |= uint8_t(((value >> written) & ((1u << take) - 1)) << offset);
            written += take;
            m_Position += take;
        }
    }

private:
    uint8_t* m_Data;
    uint64_t m_Position = 0;
};

// Reads fixed-width fields from bytes whose size was checked to hold every field read.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size, uint64_t position) : m_Data(data), m_Size(size), m_Position(position) {}
    uint32_t Read(uint32_t bits)
    {
        // A zero-width vector has no bytes, so this returns before the data pointer is used.
        if (bits == 0)
            return 0;
        const size_t byte = size_t(m_Position >> 3);
        const uint32_t offset = uint32_t(m_Position & 7);
        m_Position += bits;
        uint64_t word = 0;
        // 8 bytes at once; fewer at the end of the data.
        if (byte + 8 <= m_Size)
            std::memcpy(&word, m_Data + byte, 8);
        else
            std::memcpy(&word, m_Data + byte, m_Size - byte);
        // One 64-bit word is enough: an offset of at most 7 plus a field of at most 32 bits comes
        // to 39.
        return uint32_t((word >> offset) & LevelsOf(bits));
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Position;
};

// Whether the data hold items [first, first + count) of the vector's bit size.
bool HoldsItems(const PackedBitVector& vector, uint32_t bits, uint64_t first, uint64_t count)
{
    // The item count is checked before the multiplication below, which then stays under 2^32 * 32
    // and cannot wrap in 64 bits.
    if (bits > kMaxPackedBitSize || first + count > vector.m_NumItems)
        return false;
    return (first + count) * bits <= uint64_t(vector.m_Data.size()) * 8;
}

void ResizeZeroed(PackedBitVector& vector, uint64_t bits)
{
    // Clearing first makes the resize fill all the bytes with zero. Bytes kept from an earlier
    // packing would be ORed into the new fields.
    vector.m_Data.clear();
    vector.m_Data.resize(size_t((bits + 7) / 8), uint8_t(0));
}

const float* ChunkOf(const float* base, int32_t stride, int32_t chunk)
{
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(base) + size_t(chunk) * size_t(stride));
}
} // namespace

// Makes two passes over the source: the first finds the minimum and maximum, which fix the range
// and the bit size, and the second writes each value's level. With 2 bits over [0, 1] there are 3
// steps, so 0.5 gives 3 * 0.5 + 0.5 = 2 and is stored as level 2.
void PackFloats(PackedBitVector& vector, const float* source, int32_t valuesPerChunk, int32_t chunkStride,
                int32_t chunkCount, int32_t bitSize, bool adjust, FloatQuantiser quantiser)
{
    const bool reciprocal = quantiser == FloatQuantiser::kReciprocalOfRange;
    const int32_t n = std::max(valuesPerChunk, 0), c = std::max(chunkCount, 0);
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int32_t chunk = 0; chunk < c; ++chunk)
    {
        const float* values = ChunkOf(source, chunkStride, chunk);
        for (int32_t i = 0; i < n; ++i)
        {
            // The running value must stay the first argument: std::min and std::max return it when
            // the comparison with a NaN is false, so a NaN never enters the range.
            minimum = std::min(minimum, values[i]);
            maximum = std::max(maximum, values[i]);
        }
    }
    const float range = maximum - minimum;
    int32_t bits = bitSize;
    // The range test keeps zero, and the negative infinity of an empty source, away from log2. A
    // range of 4 adds 2 bits and a range of 0.25 takes 2 away.
    if (adjust && range > 0.0f)
        bits += int32_t(std::ceil(std::log2(range)));
    bits = std::clamp(bits, 0, int32_t(kMaxPackedBitSize));
    // An empty source has minimum +infinity and maximum -infinity. The equality test lets it keep
    // its bits, while the other test sets them to 0.
    if (reciprocal ? maximum == minimum : !(maximum > minimum))
        bits = 0;
    vector.m_NumItems = uint32_t(n) * uint32_t(c);
    vector.m_Range = vector.m_NumItems || reciprocal ? range : 0.0f;
    vector.m_Start = vector.m_NumItems || reciprocal ? minimum : 0.0f;
    vector.m_BitSize = uint8_t(bits);
    ResizeZeroed(vector, uint64_t(vector.m_NumItems) * uint64_t(bits));
    // With no bits there is nothing to store, since m_Start alone gives the values back. Returning
    // here also avoids dividing by a zero range.
    if (bits == 0 || vector.m_NumItems == 0)
        return;
    const uint64_t levels = LevelsOf(uint32_t(bits));
    const float scale = range > 0.0f ? 1.0f / range : 0.0f;
    BitWriter writer(vector.m_Data.data());
    for (int32_t chunk = 0; chunk < c; ++chunk)
    {
        const float* values = ChunkOf(source, chunkStride, chunk);
        for (int32_t i = 0; i < n; ++i)
        {
            // A value that is not a number quantises to the start, not to an undefined level.
            const float unit = reciprocal ? (values[i] - vector.m_Start) * scale : (values[i] - vector.m_Start) / range;
            const float x = std::isnan(unit) ? 0.0f : std::clamp(unit, 0.0f, 1.0f);
            // At 32 bits the float levels round up past the largest one.
            const uint64_t level = reciprocal ? std::min(uint64_t(float(levels) * x + 0.5f), levels)
                                              : uint64_t(double(levels) * double(x) + 0.5);
            writer.Write(level, uint32_t(bits));
        }
    }
}

namespace
{
// Values of whole bytes read straight from their bytes, which the compiler vectorises.
template <class Word>
void UnpackAlignedFloats(const uint8_t* data, float* destination, uint32_t count, double scale, double start)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Word q;
        std::memcpy(&q, data + size_t(i) * sizeof(Word), sizeof(Word));
        // Must stay the same formula as in the bit-by-bit loop of UnpackFloatRun, so that the path
        // taken does not change the result.
        destination[i] = float(scale * double(q) + start);
    }
}

// Writes count consecutive floats from the reader's position.
void UnpackFloatRun(const PackedBitVector& vector, uint64_t firstBit, uint32_t bits, float* destination,
                    uint32_t count, double scale, double start)
{
    const uint8_t* data = vector.m_Data.data() + (firstBit >> 3);
    if ((firstBit & 7) == 0 && bits == 8)
        return UnpackAlignedFloats<uint8_t>(data, destination, count, scale, start);
    if ((firstBit & 7) == 0 && bits == 16)
        return UnpackAlignedFloats<uint16_t>(data, destination, count, scale, start);
    BitReader reader(vector.m_Data.data(), vector.m_Data.size(), firstBit);
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = float(scale * double(reader.Read(bits)) + start);
}
} // namespace

bool UnpackFloats(const PackedBitVector& vector, float* destination, int32_t valuesPerChunk, int32_t chunkStride,
                  int32_t firstItem, int32_t chunkCount)
{
    // Negative arguments are refused before the conversions to unsigned below would turn them into
    // huge counts.
    if (valuesPerChunk < 0 || firstItem < 0 || chunkCount < -1)
        return false;
    const uint32_t n = uint32_t(valuesPerChunk);
    // The -1 form divides the whole item count, not what is left after firstItem. Zero values per
    // chunk gives zero chunks instead of a division by zero.
    const uint32_t c = chunkCount == -1 ? (n ? vector.m_NumItems / n : 0) : uint32_t(chunkCount);
    const uint32_t bits = vector.m_BitSize;
    if (!HoldsItems(vector, bits, uint64_t(firstItem), uint64_t(n) * c))
        return false;
    // Zero bits means zero levels, and 0 / 0 would make each result a NaN. With the range as
    // scale, the level 0 that Read returns decodes to the start.
    const double scale = bits ? double(vector.m_Range) / double(LevelsOf(bits)) : double(vector.m_Range);
    const double start = vector.m_Start;
    const uint64_t firstBit = uint64_t(firstItem) * bits;
    // Chunks that follow each other without gaps are one run.
    if (uint64_t(chunkStride) == uint64_t(n) * sizeof(float))
    {
        // The product fits 32 bits because HoldsItems has bounded it by m_NumItems.
        UnpackFloatRun(vector, firstBit, bits, destination, n * c, scale, start);
        return true;
    }
    uint8_t* chunk = reinterpret_cast<uint8_t*>(destination);
    // Only the destination has gaps. The packed chunks follow each other, so chunk j starts j * n
    // * bits after the first, and the bytes between destination chunks are left as they were.
    for (uint32_t j = 0; j < c; ++j, chunk += chunkStride)
        UnpackFloatRun(vector, firstBit + uint64_t(j) * n * bits, bits, reinterpret_cast<float*>(chunk), n, scale,
                       start);
    return true;
}

// Stores three components and drops the largest, which UnpackRotations recovers from the unit
// length. m_BitSize, m_Range and m_Start keep their former values and are not read back for
// rotations.
void PackRotations(PackedBitVector& vector, const Quaternionf* rotations, int32_t count)
{
    count = std::max(count, 0);
    vector.m_NumItems = uint32_t(count);
    ResizeZeroed(vector, uint64_t(count) * 32);
    BitWriter writer(vector.m_Data.data());
    for (int32_t r = 0; r < count; ++r)
    {
        const float q[4] = {rotations[r].x, rotations[r].y, rotations[r].z, rotations[r].w};
        // Ties go to the earlier component.
        uint32_t largest = 0;
        for (uint32_t k = 1; k < 4; ++k)
            if (std::fabs(q[k]) > std::fabs(q[largest]))
                largest = k;
        writer.Write(largest + (q[largest] < 0.0f ? 4 : 0), 3);
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the largest, wrapping from w to x, gets 9 bits, so that 3 + 9 +
            // 10 + 10 makes 32. UnpackRotations must choose the same one.
            const uint32_t width = k == ((largest + 1) & 3) ? 9 : 10;
            const float unit = std::clamp((q[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            // Truncates instead of rounding: 0 maps to 511.5 in 10 bits, is stored as 511 and
            // comes back as about -0.00098.
            writer.Write(uint64_t(float(LevelsOf(width)) * unit), width);
        }
    }
}

bool UnpackRotations(const PackedBitVector& vector, Quaternionf* destination)
{
    if (!HoldsItems(vector, 32, 0, vector.m_NumItems))
        return false;
    BitReader reader(vector.m_Data.data(), vector.m_Data.size(), 0);
    for (uint32_t r = 0; r < vector.m_NumItems; ++r)
    {
        const uint32_t flags = reader.Read(3);
        const uint32_t largest = flags & 3;
        float q[4];
        float sum = 0.0f;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The sign bit in flags is worth 4, so it drops out of the mask and the result equals
            // (largest + 1) & 3.
            const uint32_t width = k == ((flags + 1) & 3) ? 9 : 10;
            q[k] = float(double(reader.Read(width)) / (double(LevelsOf(width)) * 0.5) - 1.0);
            sum += q[k] * q[k];
        }
        // Stored bits may not come from a unit rotation.
        q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (flags & 4)
            q[largest] = -q[largest];
        destination[r] = Quaternionf(q[0], q[1], q[2], q[3]);
    }
    return true;
}

namespace
{
template <class Value>
void PackIntegers(PackedBitVector& vector, const Value* values, int32_t count)
{
    count = std::max(count, 0);
    // The guard matters because max_element on an empty range returns the end pointer, which must
    // not be read.
    const Value largest = count ? *std::max_element(values, values + count) : Value(0);
    const uint32_t bits = uint32_t(std::bit_width(largest));
    vector.m_NumItems = uint32_t(count);
    vector.m_BitSize = uint8_t(bits);
    ResizeZeroed(vector, uint64_t(count) * bits);
    BitWriter writer(vector.m_Data.data());
    for (int32_t i = 0; i < count && bits; ++i)
        writer.Write(values[i], bits);
}

template <class Value>
bool UnpackIntegers(const PackedBitVector& vector, Value* destination)
{
    const uint32_t bits = vector.m_BitSize;
    // A width within the output type means the cast below loses no bits.
    if (bits > sizeof(Value) * 8 || !HoldsItems(vector, bits, 0, vector.m_NumItems))
        return false;
    BitReader reader(vector.m_Data.data(), vector.m_Data.size(), 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = Value(reader.Read(bits));
    return true;
}
} // namespace

void PackedBitVector::PackInts(const uint32_t* values, int32_t count)
{
    PackIntegers(*this, values, count);
}

void PackedBitVector::PackInts(const uint16_t* values, int32_t count)
{
    PackIntegers(*this, values, count);
}

bool PackedBitVector::UnpackInts(uint32_t* destination) const
{
    return UnpackIntegers(*this, destination);
}

bool PackedBitVector::UnpackInts(uint16_t* destination) const
{
    return UnpackIntegers(*this, destination);
}

// Goes by m_BitSize, which PackRotations does not set, so it answers for float and integer
// vectors.
bool PackedBitVector::HoldsAllItems() const
{
    return HoldsItems(*this, m_BitSize, 0, m_NumItems);
}
