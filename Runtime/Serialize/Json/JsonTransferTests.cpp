/*
 * Builds small JSON trees in memory, runs the write and read transfers over them and checks the
 * nodes and values that come out. Round trips write a value into a root object and read it back
 * through a second transfer on the same root. Conversion cases go the other way: they hand a node
 * of one kind to a reader of another type and compare the result as text. The remaining tests fix
 * the rules around a field: missing and skipped members, repeated and former names, versions, byte
 * blocks and array roots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Testing/LogCapture.h"

namespace
{
// One field per primitive type the transfers handle, each transferred under its own member name.
// The zero defaults differ from what the round trip writes, so a field that was not read back
// shows up in the comparison.
struct AllPrimitives
{
    bool b = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    std::string s;

    static const char* GetTypeString() { return "AllPrimitives"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b, "b");
        transfer.Transfer(i8, "i8");
        transfer.Transfer(u8, "u8");
        transfer.Transfer(i16, "i16");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(i32, "i32");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(i64, "i64");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(f, "f");
        transfer.Transfer(d, "d");
        transfer.Transfer(s, "s");
    }
    // Compares member by member, floating-point fields included, so a round trip must give back
    // the exact values and not just close ones.
    bool operator==(const AllPrimitives&) const = default;
};

TEST(JsonTransfer, EveryPrimitiveKindWritesItsJsonValueAndReadsBack)
{
    // The values need the full width of their types: 200 does not fit int8_t, 60000 does not fit
    // int16_t, 4000000000 does not fit int32_t, and 2^63 + 7 fits neither int64_t nor, without
    // rounding, a double. A step through a narrower type or a double would change them.
    AllPrimitives written{true, -5, 200, -30000, 60000, -2000000000, 4000000000u, -(int64_t(1) << 60),
                          (uint64_t(1) << 63) + 7, 0.1f, 0.1, "text"};
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    writer.Transfer(written, "all");

    const JsonValue& node = root["all"];
    EXPECT_TRUE(node["b"].IsTrue());
    EXPECT_EQ(node["i8"].GetInt(), -5);
    EXPECT_EQ(node["u8"].GetInt(), 200);
    EXPECT_EQ(node["i16"].GetInt(), -30000);
    EXPECT_EQ(node["u16"].GetInt(), 60000);
    EXPECT_EQ(node["i32"].GetInt(), -2000000000);
    EXPECT_EQ(node["u32"].GetUint(), 4000000000u);
    EXPECT_EQ(node["i64"].GetInt64(), -(int64_t(1) << 60));
    EXPECT_EQ(node["u64"].GetUint64(), (uint64_t(1) << 63) + 7);
    EXPECT_TRUE(node["f"].IsDouble());
    EXPECT_EQ(node["f"].GetDouble(), double(0.1f)) << "the float widened, not the double 0.1";
    EXPECT_EQ(node["d"].GetDouble(), 0.1);
    EXPECT_STREQ(node["s"].GetString(), "text");

    AllPrimitives read;
    JsonReadTransfer reader(root, nullptr);
    reader.Transfer(read, "all");
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_EQ(read, written);
}

enum class Kind
{
    Bool,
    SInt8,
    UInt8,
    SInt16,
    UInt16,
    SInt32,
    UInt32,
    SInt64,
    UInt64,
    Float,
    Double,
    String
};

// Reads a copy of the node as T and gives the result as text, so that one table can hold
// expectations for all types. bool and the 8-bit types print as numbers, because std::to_string
// promotes them to int.
template <class T>
std::string ReadAsText(const JsonValue& node, uint32_t metaFlags)
{
    // Starts at zero or empty, so a conversion that yields zero and one that leaves the value
    // alone look the same here.
    T value{};
    // ReadJsonMember takes its node by value and moves it into a tree, and a JsonValue has no
    // implicit copy, so the caller's node is duplicated explicitly.
    ReadJsonMember(JsonValue(node, TestJsonAllocator()), value, metaFlags);
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_floating_point_v<T>)
    {
        char text[64];
        // Seventeen significant digits tell any two doubles apart, which makes float rounding
        // visible: 0.1f prints as 0.10000000149011612, the double 0.1 as 0.10000000000000001.
        std::snprintf(text, sizeof(text), "%.17g", double(value));
        return text;
    }
    else
        return std::to_string(value);
}

// Turns the run-time kind of a table row into the compile-time type that ReadAsText needs. A new
// Kind needs a case here as well, or its rows give an empty string.
std::string ReadKind(Kind kind, const JsonValue& node, uint32_t metaFlags)
{
    switch (kind)
    {
    case Kind::Bool: return ReadAsText<bool>(node, metaFlags);
    case Kind::SInt8: return ReadAsText<int8_t>(node, metaFlags);
    case Kind::UInt8: return ReadAsText<uint8_t>(node, metaFlags);
    case Kind::SInt16: return ReadAsText<int16_t>(node, metaFlags);
    case Kind::UInt16: return ReadAsText<uint16_t>(node, metaFlags);
    case Kind::SInt32: return ReadAsText<int32_t>(node, metaFlags);
    case Kind::UInt32: return ReadAsText<uint32_t>(node, metaFlags);
    case Kind::SInt64: return ReadAsText<int64_t>(node, metaFlags);
    case Kind::UInt64: return ReadAsText<uint64_t>(node, metaFlags);
    case Kind::Float: return ReadAsText<float>(node, metaFlags);
    case Kind::Double: return ReadAsText<double>(node, metaFlags);
    case Kind::String: return ReadAsText<std::string>(node, metaFlags);
    }
    // Reached only by a value outside the enumerators, since each of them returns from the switch.
    return {};
}

JsonValue Number(double value)
{
    return JsonValue(value);
}
// A value built from int64_t also counts as a 32-bit number when it fits, so Int(5) satisfies
// IsInt just as a parsed 5 does.
JsonValue Int(int64_t value)
{
    return JsonValue(value);
}

// Text is read by its leading number: "42abc" gives 42, and "1e3" as a float gives 1 because
// reading stops at the e, while a leading space gives 0. A double read from text has float
// precision only, unlike one read from a number node. In the other direction, numbers with a
// fraction become text with six decimals.
TEST(JsonTransfer, PrimitiveReadersConvertEveryNodeKind)
{
    struct Case
    {
        Kind kind;
        JsonValue node;
        // ReadKind returns a std::string, so the comparison is by content and not by pointer.
        const char* expected;
        uint32_t metaFlags = 0;
    };
    // Narrow integers keep the low bits: 300 becomes 300 - 256 = 44 and 70000 becomes 70000 -
    // 65536 = 4464. For 32 bits, 3e9 wraps to 3e9 - 2^32 = -1294967296, but 5e9 is first limited
    // to 4294967295, whose bits are -1 when signed. Negative fractions give 0, as do negative
    // integers read as UInt8 or UInt32, whereas UInt64 wraps -2 to 2^64 - 2. The rows sit in a
    // plain array because a std::vector's initializer list would have to copy the move-only nodes.
    Case cases[] = {
        {Kind::Bool, JsonString("TRUE"), "1"},
        {Kind::Bool, JsonString("yes"), "0"},
        {Kind::Bool, Int(0), "0"},
        {Kind::Bool, Number(2.5), "1"},
        {Kind::Bool, JsonValue(), "0"},
        {Kind::Bool, JsonObject(), "0"},
        {Kind::SInt32, Number(3.9), "3"},
        {Kind::SInt32, Number(-2.5), "0"},
        {Kind::SInt32, JsonString("42abc"), "42"},
        {Kind::SInt32, Int(-7), "-7"},
        {Kind::SInt32, Number(3e9), "-1294967296"},
        {Kind::SInt32, Number(5e9), "-1"},
        {Kind::SInt32, JsonValue(true), "0"},
        {Kind::SInt32, JsonArray(), "0"},
        {Kind::UInt8, Int(300), "44"},
        {Kind::UInt8, Int(-1), "0"},
        {Kind::UInt8, JsonString("-5"), "251"},
        {Kind::UInt16, Int(70000), "4464"},
        {Kind::UInt16, JsonValue(true), "0"},
        {Kind::SInt8, Int(300), "44"},
        {Kind::SInt8, Number(-1.5), "0"},
        {Kind::SInt8, JsonString("-7"), "-7"},
        {Kind::SInt16, Int(-2), "-2"},
        {Kind::UInt32, Int(-1), "0"},
        {Kind::UInt32, Int(4294967295), "4294967295"},
        {Kind::UInt32, Number(1e10), "4294967295"},
        {Kind::UInt64, Int(-2), "18446744073709551614"},
        {Kind::SInt64, JsonValue(true), "0"},
        {Kind::SInt64, Int((int64_t(1) << 53) + 1), "9007199254740993"},
        {Kind::SInt64, JsonString("0100000000000000"), "1", kJsonHex64},
        {Kind::UInt64, JsonString("ffffffffffffffff"), "18446744073709551615", kJsonHex64},
        {Kind::SInt64, JsonString("01"), "1", kJsonHex64},
        {Kind::SInt64, Int(5), "0", kJsonHex64},
        {Kind::Float, JsonString("1e3"), "1"},
        {Kind::Float, JsonString(" 5"), "0"},
        {Kind::Float, JsonString("-0.25"), "-0.25"},
        {Kind::Float, JsonValue(), "0"},
        {Kind::Double, JsonString("0.1"), "0.10000000149011612"},
        {Kind::Double, Number(0.1), "0.10000000000000001"},
        {Kind::String, Number(1.5), "1.500000"},
        {Kind::String, JsonValue(true), "true"},
        {Kind::String, JsonValue(), ""},
        {Kind::String, Int(7), "7"},
        {Kind::String, Int(-7), "-7"},
        {Kind::String, Int(4294967295), "4294967295"},
        {Kind::String, Int(-(int64_t(1) << 40)), "-1099511627776"},
        {Kind::String, JsonObject(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadKind(c.kind, c.node, c.metaFlags), c.expected) << "kind " << int(c.kind) << ", expected "
                                                                      << c.expected;
}

TEST(JsonTransfer, MissingOrSkippedMemberLeavesTheValueAndClearsDidRead)
{
    JsonValue root = JsonObject();
    AddJsonMember(root, "present", Int(5));
    JsonReadTransfer reader(root, "Test");
    int32_t value = 11;
    reader.Transfer(value, "present");
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_EQ(value, 5);
    reader.Transfer(value, "absent");
    EXPECT_FALSE(reader.DidReadLastField());
    EXPECT_EQ(value, 5);
    // Sets the flag again, so that the false after the next read comes from the skip and is not
    // left over from the absent member.
    reader.Transfer(value, "present");
    // Differs from the stored 5, so a skipped field that was read after all would be noticed.
    value = 9;
    reader.Transfer(value, "present", kJsonSkipField);
    EXPECT_FALSE(reader.DidReadLastField()) << "a skipped read clears the flag";
    EXPECT_EQ(value, 9);

    // On the write side BeginField refuses the field before anything is pushed, so the object
    // stays without members.
    JsonValue written = JsonObject();
    JsonWriteTransfer writer(written);
    writer.Transfer(value, "skipped", kJsonSkipField);
    EXPECT_EQ(written.MemberCount(), 0u);
}

// An array parent takes values by position and drops their names. A parent that is neither array
// nor object refuses the value and keeps its own content.
TEST(JsonTransfer, WritingIntoArraysAppendsAndIntoOtherNodesLogs)
{
    JsonValue array = JsonArray();
    {
        JsonWriteTransfer writer(array);
        int32_t one = 1, two = 2;
        writer.Transfer(one, "ignored");
        writer.Transfer(two, "also ignored");
    }
    ASSERT_EQ(array.Size(), 2u);
    EXPECT_EQ(array[1].GetInt(), 2);

    LogCapture log;
    JsonValue text = JsonString("not a container");
    JsonWriteTransfer writer(text);
    int32_t value = 3;
    writer.Transfer(value, "v");
    EXPECT_EQ(log.CountMessage("Unexpected node type."), 1u);
    EXPECT_STREQ(text.GetString(), "not a container");
}

// Adding a member does not look for an existing one, so the root becomes {"v": 1, "v": 2}, and a
// lookup by name stops at the first match.
TEST(JsonTransfer, SameNameTwiceKeepsBothMembersAndReadsTheFirst)
{
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    int32_t first = 1, second = 2;
    writer.Transfer(first, "v");
    writer.Transfer(second, "v");
    EXPECT_EQ(root.MemberCount(), 2u);
    JsonReadTransfer reader(root, nullptr);
    int32_t read = 0;
    reader.Transfer(read, "v");
    EXPECT_EQ(read, 1);
}

TEST(JsonTransfer, SixtyFourBitValuesUnderTheHexFlagAreLowByteFirstText)
{
    // All bytes of -1 are equal, so this line shows only the digits; the value 1 below shows the
    // byte order.
    EXPECT_STREQ(WriteJsonMember(int64_t(-1), kJsonHex64).GetString(), "ffffffffffffffff");
    EXPECT_STREQ(WriteJsonMember(uint64_t(1), kJsonHex64).GetString(), "0100000000000000");
    EXPECT_EQ(WriteJsonMember(int64_t(-1)).GetInt64(), -1);
    // The flag of an enclosing field reaches the values inside it.
    JsonValue root = JsonObject();
    // Here the flag is the base entry of the meta-flag stack, which BeginField merges into the
    // flags of each field it opens.
    JsonWriteTransfer writer(root, 0, kJsonHex64);
    // Eight different bytes make any swap visible: the lowest, 88, comes out first and 11 last.
    uint64_t value = 0x1122334455667788ull;
    writer.Transfer(value, "v");
    EXPECT_STREQ(root["v"].GetString(), "8877665544332211");
    uint64_t read = 0;
    JsonReadTransfer reader(root, nullptr, 0, kMemDynamicArray, kJsonHex64);
    reader.Transfer(read, "v");
    EXPECT_EQ(read, value);
}

TEST(JsonTransfer, VersionIsWrittenAsTextAndReadOncePerValue)
{
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    // No field is open, so the version becomes a member of the root itself.
    writer.WriteVersion(2);
    ASSERT_TRUE(root["serializedVersion"].IsString());
    EXPECT_STREQ(root["serializedVersion"].GetString(), "2");

    JsonReadTransfer reader(root, nullptr);
    EXPECT_EQ(reader.GetVersion(), 2);
    // Changes the node behind the reader's back; a second lookup would now find 5.
    root["serializedVersion"].SetString("5", TestJsonAllocator());
    EXPECT_EQ(reader.GetVersion(), 2) << "the answer is kept in the value's meta-flag entry";

    // A node without the member counts as version 1, and the member may also be a number instead
    // of text.
    JsonValue unversioned = JsonObject();
    JsonReadTransfer plain(unversioned, nullptr);
    EXPECT_EQ(plain.GetVersion(), 1);
    JsonValue numeric = JsonObject();
    AddJsonMember(numeric, "serializedVersion", Int(3));
    JsonReadTransfer integer(numeric, nullptr);
    EXPECT_EQ(integer.GetVersion(), 3);
}

TEST(JsonTransfer, FormerNamesAreTriedUnderTheCurrentTypeName)
{
    JsonValue root = JsonObject();
    AddJsonMember(root, "m_OldCount", Int(8));
    RenameRegistry renames;
    // The entry belongs to the type "Counter", so it applies only to a reader that carries this
    // type name.
    renames.RegisterFieldRename("Counter", "m_OldCount", "m_Count");

    int32_t count = 0;
    JsonReadTransfer reader(root, "Counter");
    reader.SetOwnRenames(&renames);
    reader.Transfer(count, "m_Count");
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_EQ(count, 8);

    // Clears the 8 of the first read, which would otherwise hide a failed lookup.
    count = 0;
    JsonReadTransfer untyped(root, nullptr);
    untyped.SetOwnRenames(&renames);
    untyped.Transfer(count, "m_Count");
    EXPECT_FALSE(untyped.DidReadLastField()) << "without a type name no former name is tried";
    EXPECT_EQ(count, 0);
}

// A byte block behind a size header. The header must come first in both directions, because the
// byte transfer relies on the size and, when writing, on the name and flags the header left
// behind.
struct TypelessBlock
{
    std::vector<uint8_t> bytes;
    static const char* GetTypeString() { return "TypelessBlock"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Holds the real size when writing; when reading, the header replaces it with the stored
        // one, and the vector must be resized before data() is taken, as resizing may move the
        // bytes.
        int32_t size = int32_t(bytes.size());
        transfer.TransferTypelessHeader(size, "m_Data");
        if constexpr (TransferFunction::kIsReading)
            bytes.resize(size_t(size));
        transfer.TransferTypelessBytes(size, bytes.data());
    }
};

TEST(JsonTransfer, UntypedByteBlocksTravelAsArraysOfBytes)
{
    TypelessBlock written{{1, 2, 255}};
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    writer.Transfer(written, "block");
    ASSERT_TRUE(root["block"]["m_Data"].IsArray());
    // 255 stays positive because the bytes are written as unsigned numbers.
    EXPECT_EQ(root["block"]["m_Data"][2].GetInt(), 255);

    TypelessBlock read;
    JsonReadTransfer reader(root, nullptr);
    reader.Transfer(read, "block");
    EXPECT_EQ(read.bytes, written.bytes);
}

TEST(JsonTransfer, NameLookupsInARootArrayTakeTheElementsInOrder)
{
    JsonValue root = JsonArray();
    PushJson(root, Int(4));
    PushJson(root, Int(5));
    JsonReadTransfer reader(root, nullptr);
    // c starts at -1, a value not in the array, so the third read, which finds no element left,
    // can be seen to leave it alone.
    int32_t a = 0, b = 0, c = -1;
    reader.Transfer(a, "a");
    reader.Transfer(b, "b");
    reader.Transfer(c, "c");
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(reader.DidReadLastField());
    EXPECT_EQ(c, -1);
}
} // namespace
