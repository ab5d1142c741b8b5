#include "Host/NetKit/BitStream.h"

#include <gtest/gtest.h>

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

} // namespace
