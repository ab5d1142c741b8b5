/*
 * Checks the packed form down to single bytes and levels, then the values that come back. Most
 * tests pack a small array, compare m_BitSize and m_Data with figures worked out by hand, and
 * unpack again. Others damage a packed vector and expect a refusal that leaves the output as it
 * was. UnpackInts also serves to look at the raw levels of float vectors, since both forms share
 * one field layout.
 */
#include "Runtime/Meshes/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Copies at most four bytes into a zeroed word, so a shorter vector reads as if padded with zeros.
uint32_t FirstWord(const PackedBitVector& vector)
{
    uint32_t word = 0;
    std::memcpy(&word, vector.m_Data.data(), std::min<size_t>(4, vector.m_Data.size()));
    return word;
}
} // namespace

TEST(PackedBitVector, FloatsQuantiseToTheLevelsOfTheirBitSize)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedBitVector vector;
    // One value per chunk with a stride of 4 bytes is a plain array. The 2 bits give levels 0 to
    // 3.
    PackFloats(vector, values, 1, 4, 3, 2, false);
    EXPECT_EQ(vector.m_NumItems, 3u);
    EXPECT_EQ(vector.m_BitSize, 2);
    EXPECT_EQ(vector.m_Start, 0.0f);
    EXPECT_EQ(vector.m_Range, 1.0f);
    ASSERT_EQ(vector.m_Data.size(), 1u);
    // q = 0, 2, 3, least significant bits first.
    EXPECT_EQ(vector.m_Data[0], 0b111000);
    std::vector<uint32_t> quantised(3);
    PackedBitVector asInts = vector;
    // Reading the float vector as integers skips the scaling and shows the stored levels
    // themselves.
    EXPECT_TRUE(asInts.UnpackInts(quantised.data()));
    EXPECT_EQ(quantised, (std::vector<uint32_t>{0, 2, 3}));

    float back[3];
    ASSERT_TRUE(UnpackFloats(vector, back, 1, 4));
    EXPECT_EQ(back[0], 0.0f);
    // 0.5 was stored as level 2 of 3, so it returns as 2/3: the error is up to half a step, here
    // 1/6.
    EXPECT_FLOAT_EQ(back[1], 0.6666667f);
    EXPECT_EQ(back[2], 1.0f);

    // From item 1 on, two chunks of one value, 8 bytes apart.
    float strided[3] = {-1.0f, -1.0f, -1.0f};
    ASSERT_TRUE(UnpackFloats(vector, strided, 1, 8, 1, 2));
    EXPECT_FLOAT_EQ(strided[0], 0.6666667f);
    // The stride skips this float, so it must still hold the value set before the call.
    EXPECT_EQ(strided[1], -1.0f);
    EXPECT_EQ(strided[2], 1.0f);
}

TEST(PackedBitVector, EqualValuesTakeNoBits)
{
    const float values[] = {2.5f, 2.5f, 2.5f, 2.5f};
    PackedBitVector vector;
    // Asks for 16 bits with adjustment, yet a range of 0 skips the adjustment and then forces the
    // bit size to 0.
    PackFloats(vector, values, 2, 8, 2, 16, true);
    EXPECT_EQ(vector.m_BitSize, 0);
    EXPECT_TRUE(vector.m_Data.empty());
    float back[4] = {};
    // Succeeds without any data, because four items of 0 bits need 0 bytes and each one decodes to
    // m_Start.
    ASSERT_TRUE(UnpackFloats(vector, back, 2, 8));
    for (float value : back)
        EXPECT_EQ(value, 2.5f);
}

TEST(PackedBitVector, AdjustingFollowsTheRangeAndThirtyTwoBitsKeepEveryLevel)
{
    struct Case
    {
        float top;
        int32_t bits;
        uint8_t expected;
    };
    // ceil(log2) of the ranges is 2, -2, 0 and 10. The last case would reach 30 + 10 = 40 bits and
    // is clamped to 32.
    for (const Case& c : {Case{4.0f, 8, 10}, Case{0.25f, 8, 6}, Case{1.0f, 8, 8}, Case{1024.0f, 30, 32}})
    {
        const float values[] = {0.0f, c.top};
        PackedBitVector vector;
        PackFloats(vector, values, 2, 8, 1, c.bits, true);
        EXPECT_EQ(vector.m_BitSize, c.expected) << c.top;
    }

    const float values[] = {0.0f, 1.0f, 0.5f};
    PackedBitVector vector;
    PackFloats(vector, values, 3, 12, 1, 32, false);
    EXPECT_EQ(vector.m_BitSize, 32);
    ASSERT_EQ(vector.m_Data.size(), 12u);
    uint32_t words[3];
    std::memcpy(words, vector.m_Data.data(), 12);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 4294967295u);
    // 4294967295 * 0.5 + 0.5 is exactly 2147483648 in double precision. Single precision could not
    // hold the factor 4294967295.
    EXPECT_EQ(words[2], 2147483648u);
    float back[3];
    ASSERT_TRUE(UnpackFloats(vector, back, 3, 12));
    EXPECT_EQ(back[1], 1.0f);
    EXPECT_EQ(back[2], 0.5f);
}

TEST(PackedBitVector, RotationsTakeThirtyTwoBitsEach)
{
    // The second rotation is a four-way tie, and in the third the largest component is negative.
    const Quaternionf rotations[] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, -0.8f, 0.6f, 0.0f}};
    PackedBitVector vector;
    PackRotations(vector, rotations, 3);
    ASSERT_EQ(vector.m_Data.size(), 12u);
    // w largest and positive; x in 9 bits as 255, y and z in 10 bits as 511.
    EXPECT_EQ(FirstWord(vector), 0x7FDFF7FBu);
    // The tie goes to x, index 0 with a positive sign, so the low three bits of the second
    // rotation are 0.
    EXPECT_EQ(vector.m_Data[4] & 7, 0);
    EXPECT_EQ(vector.m_Data[8] & 7, 1 + 4);

    Quaternionf back[3];
    ASSERT_TRUE(UnpackRotations(vector, back));
    for (int r = 0; r < 3; ++r)
    {
        // A 9-bit field has steps of 2 / 511, about 0.0039, and truncation can lose nearly a whole
        // step, hence the tolerance of 0.004.
        EXPECT_NEAR(back[r].x, rotations[r].x, 0.004f) << r;
        EXPECT_NEAR(back[r].y, rotations[r].y, 0.004f) << r;
        EXPECT_NEAR(back[r].z, rotations[r].z, 0.004f) << r;
        EXPECT_NEAR(back[r].w, rotations[r].w, 0.004f) << r;
    }
}

TEST(PackedBitVector, IntegersTakeTheBitsOfTheirLargestValue)
{
    const uint32_t values[] = {5, 0, 7, 1};
    PackedBitVector vector;
    vector.PackInts(values, 4);
    EXPECT_EQ(vector.m_BitSize, 3);
    // Four items of 3 bits take 12 bits, which round up to 2 bytes.
    EXPECT_EQ(vector.m_Data.size(), 2u);
    // Item i starts at bit 3 * i. The zero at bit 3 adds nothing, so it has no term here.
    EXPECT_EQ(FirstWord(vector), 5u | (7u << 6) | (1u << 9));
    uint32_t back[4];
    ASSERT_TRUE(vector.UnpackInts(back));
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4), std::vector<uint32_t>(values, values + 4));

    const uint32_t zeros[] = {0, 0};
    // Packs into a vector already in use, so the two bytes from before must go as well.
    vector.PackInts(zeros, 2);
    EXPECT_EQ(vector.m_BitSize, 0);
    EXPECT_TRUE(vector.m_Data.empty());
}

TEST(PackedBitVector, SixteenAndThirtyTwoBitIntegersPackAlike)
{
    // Each case gives the values, the width of the largest one and the exact bytes. For {5, 1}
    // that is 5 | (1 << 3) = 13, or 0x0D.
    struct Case
    {
        std::vector<uint32_t> values;
        uint8_t bitSize;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, {}},
        {{5, 1}, 3, {0x0D}},
        // 255 in bits 0-8, 256 in bits 9-17.
        {{255, 256}, 9, {0xFF, 0x00, 0x02}},
        {{65535}, 16, {0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        // The values in the table are at most 65535, so narrowing them loses nothing and both
        // overloads see the same numbers.
        const std::vector<uint16_t> narrow(c.values.begin(), c.values.end());
        PackedBitVector wide, small;
        wide.PackInts(c.values.data(), int32_t(c.values.size()));
        small.PackInts(narrow.data(), int32_t(narrow.size()));
        // Crosses both packers with both output widths: what one overload packs, the other must be
        // able to read.
        for (const PackedBitVector* vector : {&wide, &small})
        {
            EXPECT_EQ(vector->m_NumItems, c.values.size());
            EXPECT_EQ(vector->m_BitSize, c.bitSize) << c.values[0];
            EXPECT_EQ(std::vector<uint8_t>(vector->m_Data.begin(), vector->m_Data.end()), c.bytes) << c.values[0];
            // The filler 99 occurs in no case, so an item that was not written would show, even
            // where the expected values are all 0.
            std::vector<uint32_t> back32(c.values.size(), 99);
            std::vector<uint16_t> back16(c.values.size(), 99);
            ASSERT_TRUE(vector->UnpackInts(back32.data()));
            ASSERT_TRUE(vector->UnpackInts(back16.data()));
            EXPECT_EQ(back32, c.values);
            EXPECT_EQ(back16, narrow);
        }
    }

    // Full 32-bit values survive; 16-bit output cannot hold them and is refused untouched.
    const uint32_t large[] = {0xFFFFFFFFu, 0x80000000u, 1};
    PackedBitVector vector;
    vector.PackInts(large, 3);
    EXPECT_EQ(vector.m_BitSize, 32);
    uint32_t back[3] = {};
    ASSERT_TRUE(vector.UnpackInts(back));
    EXPECT_EQ(std::vector<uint32_t>(back, back + 3), std::vector<uint32_t>(large, large + 3));
    uint16_t narrow[3] = {7, 7, 7};
    // A width of 32 exceeds the 16 bits of the output type, so the call fails before the first
    // write, though the value 1 alone would have fitted.
    EXPECT_FALSE(vector.UnpackInts(narrow));
    EXPECT_EQ(narrow[0], 7);
}

TEST(PackedBitVector, ReadsOfStoredVectorsAreBoundedByTheirBytes)
{
    const float values[] = {0.0f, 0.25f, 0.5f, 1.0f};
    PackedBitVector good;
    // Four items of 12 bits fill exactly 6 bytes, so losing one byte is enough to make the data
    // too short.
    PackFloats(good, values, 1, 4, 4, 12, false);

    struct Case
    {
        const char* what;
        void (*spoil)(PackedBitVector&);
    };
    // The changes hit separate limits: the largest width, 40 bits present where 48 are needed, and
    // a count that needs 1500000 bytes.
    const Case cases[] = {
        {"bit size 33", [](PackedBitVector& v) { v.m_BitSize = 33; }},
        {"a byte short", [](PackedBitVector& v) { v.m_Data.resize(v.m_Data.size() - 1); }},
        {"more items than bytes", [](PackedBitVector& v) { v.m_NumItems = 1000000; }},
    };
    for (const Case& c : cases)
    {
        PackedBitVector spoiled = good;
        c.spoil(spoiled);
        // The outputs are sized by the altered count and filled with a marker, so a write to any
        // item would be seen.
        std::vector<float> floats(spoiled.m_NumItems, -7.0f);
        EXPECT_FALSE(UnpackFloats(spoiled, floats.data(), 1, 4)) << c.what;
        EXPECT_EQ(floats, std::vector<float>(spoiled.m_NumItems, -7.0f)) << c.what;
        std::vector<uint32_t> ints(spoiled.m_NumItems, 9);
        EXPECT_FALSE(spoiled.UnpackInts(ints.data())) << c.what;
        EXPECT_EQ(ints, std::vector<uint32_t>(spoiled.m_NumItems, 9)) << c.what;
        // The 12-bit width fits 16-bit values, so in the last two cases the refusal comes from the
        // data size, not the type.
        std::vector<uint16_t> shorts(spoiled.m_NumItems, 9);
        EXPECT_FALSE(spoiled.UnpackInts(shorts.data())) << c.what;
        EXPECT_EQ(shorts, std::vector<uint16_t>(spoiled.m_NumItems, 9)) << c.what;
    }
    float tail[2];
    // Items 3 and 4 are asked for, but the last index is 3. The next call starts one item earlier
    // and ends exactly at the last one.
    EXPECT_FALSE(UnpackFloats(good, tail, 1, 4, 3, 2));
    EXPECT_TRUE(UnpackFloats(good, tail, 1, 4, 2, 2));
    EXPECT_EQ(tail[1], 1.0f);

    PackedBitVector rotations;
    const Quaternionf identity;
    PackRotations(rotations, &identity, 1);
    // Two rotations need 8 bytes and the vector holds 4.
    rotations.m_NumItems = 2;
    Quaternionf back[2];
    EXPECT_FALSE(UnpackRotations(rotations, back));

    // Stored components whose squares add up past 1 leave the largest at 0, not a NaN.
    rotations.m_NumItems = 1;
    // Code 3 makes w the largest and positive. The other fields are at their maximum and each
    // decode to 1, so the squares add up to 3.
    const uint32_t notUnit = 3u | (511u << 3) | (1023u << 12) | (1023u << 22);
    std::memcpy(rotations.m_Data.data(), &notUnit, 4);
    ASSERT_TRUE(UnpackRotations(rotations, back));
    EXPECT_EQ(back[0].x, 1.0f);
    EXPECT_EQ(back[0].w, 0.0f);
}

TEST(PackedBitVector, TheTwoQuantisersRoundTheirOwnWay)
{
    // 5 * 0.01f over a range of 6 * 0.01f: the float reciprocal lands on level 53, the division on 52.
    const float values[] = {0.0f, 0x1.999998p-5f, 0x1.eb851ep-5f};
    struct Case
    {
        FloatQuantiser quantiser;
        std::vector<uint8_t> bytes;
    };
    // The three levels sit at bits 0, 6 and 12. Level 53 << 6 is 0xD40 and level 52 << 6 is 0xD00,
    // so only the first byte differs.
    const Case cases[] = {
        {FloatQuantiser::kReciprocalOfRange, {0x40, 0xFD, 0x03}},
        {FloatQuantiser::kDivideByRange, {0x00, 0xFD, 0x03}},
    };
    for (const Case& c : cases)
    {
        PackedBitVector vector;
        PackFloats(vector, values, 1, 4, 3, 6, false, c.quantiser);
        EXPECT_EQ(std::vector<uint8_t>(vector.m_Data.begin(), vector.m_Data.end()), c.bytes);
    }

    // Without items the reciprocal form keeps what it found and the bits asked for.
    PackedBitVector empty;
    // With zero chunks no value is read, so minimum and maximum keep their initial infinities,
    // which differ, and the 6 bits remain.
    PackFloats(empty, values, 1, 4, 0, 6, false, FloatQuantiser::kReciprocalOfRange);
    EXPECT_EQ(empty.m_NumItems, 0u);
    EXPECT_EQ(empty.m_BitSize, 6);
    EXPECT_EQ(empty.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(empty.m_Start, std::numeric_limits<float>::infinity());
    PackFloats(empty, values, 1, 4, 0, 6, false, FloatQuantiser::kDivideByRange);
    EXPECT_EQ(empty.m_BitSize, 0);
    EXPECT_EQ(empty.m_Range, 0.0f);

    // At 32 bits the top of the range stays the largest level.
    PackedBitVector wide;
    // As a float 4294967295 becomes 2^32, one past the largest level. Without the cap in
    // PackFloats the low 32 bits written would be 0.
    PackFloats(wide, values, 1, 4, 3, 32, false, FloatQuantiser::kReciprocalOfRange);
    uint32_t levels[3];
    ASSERT_TRUE(wide.UnpackInts(levels));
    EXPECT_EQ(levels[0], 0u);
    EXPECT_EQ(levels[2], UINT32_MAX);
}

TEST(PackedBitVector, StoredClipExamplesKeepTheirBytes)
{
    const uint32_t ints[] = {0, 5, 3};
    PackedBitVector packed;
    packed.PackInts(ints, 3);
    EXPECT_EQ(packed.m_BitSize, 3);
    // 5 << 3 is 0x28 and 3 << 6 is 0xC0, together 0xE8. The ninth bit needs a second byte, which
    // is 0.
    EXPECT_EQ(std::vector<uint8_t>(packed.m_Data.begin(), packed.m_Data.end()), (std::vector<uint8_t>{0xE8, 0x00}));

    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    // Reuses the vector that held integers, so the exact bytes also show that nothing of them is
    // left.
    PackRotations(packed, &identity, 1);
    EXPECT_EQ(std::vector<uint8_t>(packed.m_Data.begin(), packed.m_Data.end()),
              (std::vector<uint8_t>{0xFB, 0xF7, 0xDF, 0x7F}));
    Quaternionf back;
    ASSERT_TRUE(UnpackRotations(packed, &back));
    // Zero does not survive exactly: 255 / 255.5 - 1 in 9 bits is twice as far off as 511 / 511.5
    // - 1 in 10 bits. The w below is the root of what the three squares leave of 1.
    EXPECT_NEAR(back.x, -0.0019569f, 1e-7f);
    EXPECT_NEAR(back.y, -0.00097752f, 1e-8f);
    EXPECT_NEAR(back.z, -0.00097752f, 1e-8f);
    EXPECT_NEAR(back.w, 0.9999971f, 1e-7f);

    // y is the largest and negative: code 5, and z, the component after it, takes 9 bits.
    const Quaternionf turned(0.6f, -0.8f, 0.0f, 0.0f);
    PackRotations(packed, &turned, 1);
    // Skipping y leaves the order x, z, w after the 3-bit code, so the fields start at bits 3, 13
    // and 22.
    uint32_t word = FirstWord(packed);
    EXPECT_EQ(word & 7, 5u);
    // x (10 bits): trunc(1023 * 0.8) = 818; z (9 bits): trunc(511 * 0.5) = 255; w (10 bits) 511.
    EXPECT_EQ((word >> 3) & 1023, 818u);
    EXPECT_EQ((word >> 13) & 511, 255u);
    EXPECT_EQ(word >> 22, 511u);
}
