#include "Host/NetKit/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// A field that ends the stream reads back at every offset and width, whether it starts on a byte
// boundary (read as whole bytes) or not (read as a window of the bytes left).
TEST(BitStream, AFieldThatEndsTheStreamReadsBackAtEveryOffsetAndWidth)
{
    for (int offset = 0; offset < 16; ++offset)
        for (int width = 1; width <= 32; ++width)
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " width " << width);
            const uint32_t value = 0x9E3779B9u * uint32_t(3 * width + offset + 1);
            const uint32_t field = width == 32 ? value : value & ((1u << width) - 1u);
            BitStream stream;
            for (int i = 0; i < offset; ++i)
                stream.WriteBit(i % 2 == 1);
            stream.WriteBitsRightAligned(value, width);
            const size_t start = size_t(offset);
            stream.SetReadBits(start);
            uint32_t read = 0;
            ASSERT_TRUE(stream.ReadBitsRightAligned(read, width));
            EXPECT_EQ(read, field);
            EXPECT_FALSE(stream.ReadBitsRightAligned(read, 1)) << "nothing after the field";
            EXPECT_EQ(read, field) << "a failed read leaves the value";

            BitStream big;
            for (int i = 0; i < offset; ++i)
                big.WriteBit(i % 3 == 0);
            big.WriteUInt32(value);
            big.WriteUInt16(uint16_t(value >> 7));
            big.SetReadBits(start);
            uint32_t whole = 0;
            uint16_t half = 0;
            ASSERT_TRUE(big.ReadUInt32(whole));
            ASSERT_TRUE(big.ReadUInt16(half));
            EXPECT_EQ(whole, value);
            EXPECT_EQ(half, uint16_t(value >> 7));
            EXPECT_FALSE(big.ReadUInt16(half));
        }
    uint32_t untouched = 5;
    BitStream stream;
    stream.WriteUInt32(1);
    stream.WriteUInt32(2);
    EXPECT_FALSE(stream.ReadBitsRightAligned(untouched, 33)) << "more than a value holds";
    EXPECT_FALSE(stream.ReadBitsRightAligned(untouched, -1));
    EXPECT_EQ(untouched, 5u);
}

// A stream that borrows its bits reads what a stream of its own copy reads, field by field at every
// length, from the caller's bytes where they lie; its bytes are copied in only when asked for, written
// to or copied, and each of those streams is then on its own.
TEST(BitStream, ABorrowingStreamReadsTheGivenBitsInPlaceAndCopiesThemOnlyWhenWrittenOrCopied)
{
    uint8_t source[11];
    for (size_t i = 0; i < sizeof(source); ++i)
        source[i] = uint8_t(0xA5u ^ (37u * i));
    for (size_t bits = 0; bits <= sizeof(source) * 8; ++bits)
    {
        SCOPED_TRACE(bits);
        BitStream borrowed;
        borrowed.WriteUInt32(7);
        borrowed.BorrowBits(source, bits);
        BitStream own = BitStream::FromBits(source, bits);
        ASSERT_EQ(borrowed.GetWrittenBits(), bits);
        ASSERT_EQ(borrowed.GetUnreadBits(), bits);
        // Widths that cross bytes and reach the end of the bits.
        for (int width = 1;; width = width % 23 + 3)
        {
            uint32_t fromBorrowed = 0xDEADu, fromOwn = 0xDEADu;
            const bool readBorrowed = borrowed.ReadBitsRightAligned(fromBorrowed, width);
            ASSERT_EQ(readBorrowed, own.ReadBitsRightAligned(fromOwn, width));
            ASSERT_EQ(fromBorrowed, fromOwn);
            if (!readBorrowed)
                break;
        }
        EXPECT_EQ(borrowed.GetUnreadBits(), own.GetUnreadBits());
        EXPECT_EQ(borrowed.GetData(), BitStream::FromBits(source, bits).GetData())
            << "the bytes asked for are the given ones, the last byte's unused bits cleared";
    }

    BitStream borrowed;
    borrowed.BorrowBits(source, 12);
    source[0] = 0x3C;
    uint32_t first = 0;
    ASSERT_TRUE(borrowed.ReadBitsRightAligned(first, 8));
    EXPECT_EQ(first, 0x3Cu) << "read where the bytes lie, not from a copy";
    const BitStream copy = borrowed;
    source[1] = 0x00;
    EXPECT_EQ(copy.GetData(), (std::vector<uint8_t>{0x3C, 0x80})) << "the copy owns its bytes";
    EXPECT_EQ(copy.GetUnreadBits(), 4u) << "and keeps the read position";
    borrowed.WriteBit(true);
    EXPECT_EQ(source[1], 0x00) << "the borrowed bytes are never written";
    source[1] = 0xFF;
    EXPECT_EQ(borrowed.GetWrittenBits(), 13u);
    EXPECT_EQ(borrowed.GetData(), (std::vector<uint8_t>{0x3C, 0x08}))
        << "the write copied the bits in as they were, then appended after them";
}

// The read position goes back to any bit read before, so that one record is read again from its
// start; a position past the written bits stops at their end.
TEST(BitStream, TheReadPositionIsSetBackForAnotherReadAndStopsAtTheWrittenBits)
{
    BitStream stream;
    stream.WriteBitsRightAligned(5, 3);
    stream.WriteUInt32(0x01020304u);
    uint32_t mode = 0, value = 0;
    ASSERT_TRUE(stream.ReadBitsRightAligned(mode, 3));
    const size_t start = stream.GetReadBits();
    EXPECT_EQ(start, 3u);
    for (int pass = 0; pass < 2; ++pass)
    {
        stream.SetReadBits(start);
        ASSERT_TRUE(stream.ReadUInt32(value));
        EXPECT_EQ(value, 0x01020304u);
        EXPECT_EQ(stream.GetUnreadBits(), 0u);
    }
    stream.SetReadBits(1000);
    EXPECT_EQ(stream.GetReadBits(), 35u);
    EXPECT_FALSE(stream.ReadBitsRightAligned(value, 1));
}

} // namespace
