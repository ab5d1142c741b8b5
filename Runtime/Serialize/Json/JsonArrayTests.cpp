/*
 * Pins down how vectors become JSON array nodes and how array nodes of mixed content fill vectors.
 * The cases go through WriteJsonMember and ReadJsonMember, so a read passes field lookup,
 * TransferArray and the conversion for the element type. Results are mostly compared as whole
 * vectors, which checks the element count together with the values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
TEST(JsonArrays, ArraysWriteTheirElementsInOrder)
{
    std::vector<int32_t> numbers{3, 1, 2};
    const JsonValue node = WriteJsonMember(numbers);
    ASSERT_TRUE(node.IsArray());
    ASSERT_EQ(node.Size(), 3u);
    EXPECT_EQ(node[0].GetInt(), 3);
    EXPECT_EQ(node[2].GetInt(), 2);
    EXPECT_EQ(WriteJsonMember(std::vector<std::string>{}).Size(), 0u);
    const JsonValue vectors = WriteJsonMember(std::vector<Vector2f>{{1, 2}, {3, 4}});
    EXPECT_EQ(vectors[1]["y"].GetDouble(), 4.0);
}

TEST(JsonArrays, ElementsConvertByTheirElementType)
{
    std::vector<int32_t> ints;
    // 2.7 loses its fraction and "12abc" gives its leading digits, while booleans and null have no
    // integer conversion and give 0.
    ReadJsonMember(MakeJsonArray(1, 2.7, JsonString("12abc"), true, JsonValue(), -3), ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 2, 12, 0, 0, -3}));
    // None of these is an integer node, so they take the unsigned saturating path: -2.5 becomes 0,
    // 3e9 keeps its 32 bits and 5e9 stops at 4294967295, which is -1 as int32_t.
    ReadJsonMember(MakeJsonArray(-2.5, 3e9, 5e9), ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{0, int32_t(3000000000u), -1}));

    std::vector<uint8_t> bytes;
    // The number -1 saturates to 0, whereas 300 is cut to its low byte, 300 - 256 = 44, and the
    // text "-5" wraps to 256 - 5 = 251.
    ReadJsonMember(MakeJsonArray(-1, 300, JsonString("-5")), bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 44, 251}));
    // Booleans travel as bytes, so JSON booleans read as 0.
    ReadJsonMember(MakeJsonArray(true, false, 1, 2), bytes, 0x100);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 1, 2}));

    std::vector<float> floats;
    ReadJsonMember(MakeJsonArray(JsonString("1e3"), JsonString(" 5"), JsonString("-0.25")), floats);
    EXPECT_EQ(floats, (std::vector<float>{1, 0, -0.25f}));

    std::vector<int64_t> longs;
    // 2^53 + 1 has no exact double, so this fails if the value takes a detour through floating
    // point.
    ReadJsonMember(MakeJsonArray(int64_t((int64_t(1) << 53) + 1)), longs);
    EXPECT_EQ(longs, (std::vector<int64_t>{(int64_t(1) << 53) + 1}));
    std::vector<uint64_t> unsignedLongs;
    // A 64-bit read tests for a signed integer first and keeps its bits, so -1 does not become 0
    // as it does for bytes.
    ReadJsonMember(MakeJsonArray(-1), unsignedLongs);
    EXPECT_EQ(unsignedLongs, (std::vector<uint64_t>{UINT64_MAX}));

    std::vector<std::string> texts;
    ReadJsonMember(MakeJsonArray(1.5, true, JsonValue(), 7, -7, 4294967295u, JsonObject()), texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"1.500000", "true", "", "7", "-7", "4294967295", ""}));

    std::vector<Vector3f> vectors;
    JsonValue onlyX = JsonObject();
    AddJsonMember(onlyX, "x", JsonValue(1));
    JsonValue yz = JsonObject();
    AddJsonMember(yz, "y", JsonValue(2));
    AddJsonMember(yz, "z", JsonValue(3));
    // The 5 has no members to find, so its element keeps the zeros it was created with.
    ReadJsonMember(MakeJsonArray(std::move(onlyX), 5, std::move(yz)), vectors);
    EXPECT_EQ(vectors, (std::vector<Vector3f>{{1, 0, 0}, {0, 0, 0}, {0, 2, 3}}));
}

TEST(JsonArrays, NullEmptiesAndOtherKindsLogAndKeepTheVector)
{
    std::vector<int32_t> ints{1, 2};
    EXPECT_TRUE(ReadJsonMember(JsonValue(), ints));
    EXPECT_TRUE(ints.empty());

    ints = {4};
    LogCapture log;
    EXPECT_TRUE(ReadJsonMember(JsonString("5"), ints)) << "the member was found";
    EXPECT_TRUE(ReadJsonMember(JsonObject(), ints));
    EXPECT_EQ(log.CountMessage("Unexpected node type."), 2u);
    EXPECT_EQ(ints, (std::vector<int32_t>{4}));

    EXPECT_FALSE(ReadJsonMember(MakeJsonArray(1), ints, kJsonSkipField));
    EXPECT_EQ(ints, (std::vector<int32_t>{4}));
}

TEST(JsonArrays, SixtyFourBitElementsReadHexTextUnderTheFlag)
{
    std::vector<int64_t> longs;
    // Digit pairs fill the value from its lowest byte: "01" first gives 1, and a lone "ff" gives
    // 255. The number 3 is not text and gives 0.
    ReadJsonMember(MakeJsonArray(JsonString("0100000000000000"), JsonString("ff"), 3), longs, kJsonHex64);
    EXPECT_EQ(longs, (std::vector<int64_t>{1, 255, 0}));
}

TEST(JsonArrays, ColourArrayElementsReadFromThePackedWord)
{
    std::vector<ColorRGBA32> colours;
    JsonValue packed = JsonObject();
    // 4278190335 is 0xFF0000FF: the low byte is r = 255 and the high byte a = 255.
    AddJsonMember(packed, "rgba", JsonValue(4278190335u));
    ReadJsonMember(MakeJsonArray(std::move(packed)), colours);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0], ColorRGBA32(255, 0, 0, 255));

    // Written elements carry "r", "g", "b", "a": the length reads back, the colours do not.
    const JsonValue written = WriteJsonMember(std::vector<ColorRGBA32>{{1, 2, 3, 4}, {5, 6, 7, 8}});
    EXPECT_TRUE(written[0].HasMember("g"));
    std::vector<ColorRGBA32> readBack;
    ReadJsonMember(JsonValue(written, TestJsonAllocator()), readBack);
    EXPECT_EQ(readBack, (std::vector<ColorRGBA32>{{}, {}}));
}

TEST(JsonArrays, StructuredElementsStartFromTheirDefaults)
{
    std::vector<AnimationCurve> curves;
    JsonValue preInfinity = JsonObject();
    AddJsonMember(preInfinity, "m_PreInfinity", JsonValue(1));
    ReadJsonMember(MakeJsonArray(JsonValue(), std::move(preInfinity)), curves);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].GetPreInfinity(), kCurveWrapClamp);
    EXPECT_EQ(curves[0].GetRotationOrder(), kRotationOrderDefault);
    EXPECT_EQ(curves[1].GetPreInfinity(), 1);
    EXPECT_EQ(curves[1].GetPostInfinity(), kCurveWrapClamp);

    std::vector<BitField> masks;
    JsonValue versioned = JsonObject();
    // Without serializedVersion the mask counts as version 1, so bit 5 (32) also sets the upper 16
    // bits.
    AddJsonMember(versioned, "m_Bits", JsonValue(32));
    ReadJsonMember(MakeJsonArray(std::move(versioned)), masks);
    EXPECT_EQ(masks[0].m_Bits, 0xFFFF0020u);

    std::vector<AABB> boxes{AABB{}};
    LogCapture log;
    ReadJsonMember(JsonObject(), boxes);
    EXPECT_EQ(log.CountMessage("Unexpected node type."), 1u);
}
} // namespace
