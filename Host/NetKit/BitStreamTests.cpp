#include "Host/NetKit/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using NetKit::BitStream;

// Fields of every width from every bit offset read back as written, and the bits after them too.
TEST(BitStream, FieldsOfEveryWidthAtEveryOffsetReadBack)
{
    for (int offset = 0; offset < 8; ++offset)
        for (int width = 1; width <= 32; ++width)
        {
            const uint32_t value = uint32_t(0x9E3779B9u * uint32_t(width + 31 * offset)) >> (32 - width);
            BitStream stream;
            for (int i = 0; i < offset; ++i)
                stream.WriteBit(i % 2 == 0);
            // 16 bits also as the network-order field; every width right-aligned.
            if (width == 16)
                stream.WriteUInt16(uint16_t(value));
            else
                stream.WriteBitsRightAligned(value, width);
            stream.WriteBit(true);
            stream.WriteUInt32(0xA5C3F00Fu);

            for (int i = 0; i < offset; ++i)
            {
                bool bit = false;
                ASSERT_TRUE(stream.ReadBit(bit));
                EXPECT_EQ(bit, i % 2 == 0);
            }
            uint32_t read = 0;
            if (width == 16)
            {
                uint16_t half = 0;
                ASSERT_TRUE(stream.ReadUInt16(half));
                read = half;
            }
            else
                ASSERT_TRUE(stream.ReadBitsRightAligned(read, width));
            EXPECT_EQ(read, value) << "offset " << offset << " width " << width;
            bool marker = false;
            uint32_t tail = 0;
            ASSERT_TRUE(stream.ReadBit(marker));
            ASSERT_TRUE(stream.ReadUInt32(tail));
            EXPECT_TRUE(marker);
            EXPECT_EQ(tail, 0xA5C3F00Fu) << "offset " << offset << " width " << width;
            EXPECT_EQ(stream.GetUnreadBits(), 0u);
            EXPECT_FALSE(stream.ReadBit(marker)) << "nothing past the written bits";
        }
}

// A stream refilled in place holds exactly the bits FromBits would give, read from the start,
// whatever it held and had read before.
TEST(BitStream, ARefilledStreamIsTheStreamOfExactlyTheGivenBits)
{
    const uint8_t data[] = {0xB7, 0x5F, 0xFF};
    BitStream reused;
    reused.WriteUInt32(0x12345678u);
    uint16_t half = 0;
    ASSERT_TRUE(reused.ReadUInt16(half));
    for (const size_t bits : {size_t(0), size_t(3), size_t(8), size_t(13), size_t(24)})
    {
        SCOPED_TRACE(bits);
        reused.AssignBits(data, bits);
        BitStream made = BitStream::FromBits(data, bits);
        EXPECT_EQ(reused.GetWrittenBits(), bits);
        EXPECT_EQ(reused.GetUnreadBits(), bits);
        EXPECT_EQ(reused.GetData(), made.GetData()) << "the last byte's unused bits are cleared";
        for (size_t i = 0; i < bits; ++i)
        {
            bool bit = false;
            ASSERT_TRUE(reused.ReadBit(bit));
            EXPECT_EQ(bit, (data[i / 8] & (0x80u >> (i % 8))) != 0) << "bit " << i;
        }
        bool past = false;
        EXPECT_FALSE(reused.ReadBit(past));
    }
}

// The bytes a field writes at any offset are its bits one after another, most significant first,
// as single bits would give them: the layout the other peers read. Bits above the width, and a
// value's bytes in WriteBytes, go as the field's rules say.
TEST(BitStream, FieldsAtEveryOffsetWriteTheBytesOfTheirBitsInOrder)
{
    for (int offset = 0; offset < 8; ++offset)
        for (int width = 1; width <= 32; ++width)
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " width " << width);
            // Ones above the width too, which the field leaves out.
            const uint32_t value = 0x9E3779B9u * uint32_t(width + 7 * offset) | 0x80000000u;
            BitStream fields;
            BitStream bits;
            for (int i = 0; i < offset; ++i)
            {
                fields.WriteBit(i % 3 == 0);
                bits.WriteBit(i % 3 == 0);
            }
            fields.WriteBitsRightAligned(value, width);
            // Right-aligned: the value's bytes from the lowest, each of up to 8 bits.
            for (int byte = 0, left = width; left > 0; ++byte, left -= 8)
                for (int bit = std::min(left, 8) - 1; bit >= 0; --bit)
                    bits.WriteBit(((value >> (8 * byte)) >> bit) & 1u);
            fields.WriteUInt32(value);
            fields.WriteUInt16(uint16_t(value));
            const uint8_t raw[3] = {uint8_t(value), uint8_t(value >> 8), 0xC3};
            fields.WriteBytes(raw, sizeof(raw));
            for (int bit = 31; bit >= 0; --bit)
                bits.WriteBit((value >> bit) & 1u);
            for (int bit = 15; bit >= 0; --bit)
                bits.WriteBit((value >> bit) & 1u);
            for (const uint8_t byte : raw)
                for (int bit = 7; bit >= 0; --bit)
                    bits.WriteBit((byte >> bit) & 1u);
            EXPECT_EQ(fields.GetWrittenBits(), bits.GetWrittenBits());
            EXPECT_EQ(fields.GetData(), bits.GetData());
        }
}

} // namespace
