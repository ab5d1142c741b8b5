/*
 * Checks the JSON shape of the engine's value types in both directions. ExpectRoundTrip covers the
 * plain types by writing a value, comparing the member names in order and reading the tree back;
 * other cases build trees by hand to reach input such as missing members, wrong kinds, old
 * versions and key counts out of range. A read starts from the value already in the target, so
 * several tests fill it beforehand to show what survives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The member names of an object node, in order.
std::vector<std::string> MemberNames(const JsonValue& node)
{
    std::vector<std::string> names;
    for (auto member = node.MemberBegin(); member != node.MemberEnd(); ++member)
        names.emplace_back(member->name.GetString());
    return names;
}

// Compares raw bytes, so no operator== is needed, but T must be trivially copyable and free of
// padding, or equal values could differ.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Member order counts, as MemberNames keeps the order of the tree. A failed ASSERT leaves this
// helper but not the calling test, so the later types are still checked.
template <class T>
void ExpectRoundTrip(T written, const std::vector<std::string>& members)
{
    const JsonValue node = WriteJsonMember(written);
    ASSERT_TRUE(node.IsObject());
    EXPECT_EQ(MemberNames(node), members) << JsonTypeName<T>();
    T read{};
    EXPECT_TRUE(ReadJsonMember(JsonValue(node, TestJsonAllocator()), read));
    EXPECT_TRUE(SameBytes(read, written)) << JsonTypeName<T>();
}

TEST(JsonEngineTypes, ValueTypesWriteTheirShapesAndReadBack)
{
    ExpectRoundTrip(Vector2f(1, 2), {"x", "y"});
    ExpectRoundTrip(Vector3f(1, 2, 3), {"x", "y", "z"});
    ExpectRoundTrip(Vector4f(1, 2, 3, 4), {"x", "y", "z", "w"});
    ExpectRoundTrip(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), {"x", "y", "z", "w"});
    ExpectRoundTrip(Rectf(1, 2, 3, 4), {"serializedVersion", "x", "y", "width", "height"});
    // Sixteen different values make a member that is dropped or mixed up show in the bytes.
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    ExpectRoundTrip(matrix, {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23",
                             "e30", "e31", "e32", "e33"});
    ExpectRoundTrip(AABB{Vector3f(1, 2, 3), Vector3f(4, 5, 6)}, {"m_Center", "m_Extent"});
    ExpectRoundTrip(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), {"r", "g", "b", "a"});
    ExpectRoundTrip(ColorRGBA32(1, 2, 3, 4), {"r", "g", "b", "a"});
    ExpectRoundTrip(BitField{0xFFFFFFFFu}, {"serializedVersion", "m_Bits"});
    ExpectRoundTrip(RectOffset{1, -2, 3, -4}, {"m_Left", "m_Right", "m_Top", "m_Bottom"});
}

TEST(JsonEngineTypes, ShapesHoldTheDocumentedValues)
{
    const JsonValue rect = WriteJsonMember(Rectf(1, 2, 3, 4));
    EXPECT_STREQ(rect["serializedVersion"].GetString(), "2");
    EXPECT_TRUE(rect["width"].IsDouble());
    EXPECT_EQ(rect["width"].GetDouble(), 3.0);

    Matrix4x4f matrix;
    matrix[1] = 5;
    EXPECT_EQ(WriteJsonMember(matrix)["e10"].GetDouble(), 5.0) << "float 1 is row 1, column 0";

    EXPECT_EQ(WriteJsonMember(BitField{0xFFFFFFFFu})["m_Bits"].GetUint(), 4294967295u);
    EXPECT_EQ(WriteJsonMember(ColorRGBA32(255, 0, 0, 7))["a"].GetInt(), 7);
}

TEST(JsonEngineTypes, ReferencesWriteTheInstanceIdentifierOutsideFileMode)
{
    const JsonValue node = WriteJsonMember(TestReference{1234});
    EXPECT_EQ(MemberNames(node), (std::vector<std::string>{"m_FileID", "m_PathID"}));
    EXPECT_EQ(node["m_FileID"].GetInt(), 1234);
    EXPECT_EQ(node["m_PathID"].GetInt64(), 0);

    TestReference read{99};
    JsonValue member = JsonObject();
    // Only m_PathID is given, and the 99 must not survive: unlike plain values, a reference is
    // reset when its identifier is missing.
    AddJsonMember(member, "m_PathID", JsonValue(int64_t(3)));
    ASSERT_TRUE(ReadJsonMember(std::move(member), read));
    EXPECT_EQ(read.instanceID, 0) << "a reference without m_FileID is none";
}

TEST(JsonEngineTypes, MemberOfTheWrongShapeLeavesTheValueAsItWas)
{
    Vector3f vector(7, 8, 9);
    // True means the member was found; a number has no x, y or z to enter, so the components stay.
    EXPECT_TRUE(ReadJsonMember(JsonValue(5), vector));
    EXPECT_EQ(vector, Vector3f(7, 8, 9));
    JsonValue onlyX = JsonObject();
    AddJsonMember(onlyX, "x", JsonValue(1));
    ReadJsonMember(std::move(onlyX), vector);
    EXPECT_EQ(vector, Vector3f(1, 8, 9));

    Matrix4x4f matrix;
    JsonValue element = JsonObject();
    AddJsonMember(element, "e01", JsonValue(2));
    ReadJsonMember(std::move(element), matrix);
    // e01 is row 0, column 1, which lies at index 0 + 4 * 1 = 4.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], i == 4 ? 2.0f : 0.0f) << i;

    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    ReadJsonMember(JsonString("gradient"), gradient);
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
}

TEST(JsonEngineTypes, OldLayerMasksExtendBitFiveToTheUpperLayers)
{
    BitField mask;
    JsonValue old = JsonObject();
    AddJsonMember(old, "m_Bits", JsonValue(32));
    ReadJsonMember(std::move(old), mask);
    EXPECT_EQ(mask.m_Bits, 0xFFFF0020u);

    JsonValue current = JsonObject();
    // The version may be an integer as well as text. At version 2 the value 32 is taken as it is,
    // replacing the 0xFFFF0020 from the first read.
    AddJsonMember(current, "serializedVersion", JsonValue(2));
    AddJsonMember(current, "m_Bits", JsonValue(32));
    ReadJsonMember(std::move(current), mask);
    EXPECT_EQ(mask.m_Bits, 32u);
}

TEST(JsonEngineTypes, AnimationCurveWritesKeyframesAndReadsThemBack)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    curve.AddKey(Keyframe(1, 3));
    curve.SetPreInfinity(kCurveWrapRepeat);
    const JsonValue node = WriteJsonMember(curve);
    EXPECT_EQ(MemberNames(node), (std::vector<std::string>{"serializedVersion", "m_Curve", "m_PreInfinity",
                                                            "m_PostInfinity", "m_RotationOrder"}));
    ASSERT_EQ(node["m_Curve"].Size(), 2u);
    EXPECT_EQ(MemberNames(node["m_Curve"][1]), (std::vector<std::string>{"time", "value", "inSlope", "outSlope"}));

    AnimationCurve read;
    ASSERT_TRUE(ReadJsonMember(JsonValue(node, TestJsonAllocator()), read));
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetKey(1).value, 3.0f);
    EXPECT_EQ(read.GetPreInfinity(), kCurveWrapRepeat);
    EXPECT_EQ(read.Evaluate(0.5f), curve.Evaluate(0.5f));

    EXPECT_EQ(WriteJsonMember(AnimationCurve())["m_Curve"].Size(), 0u);
}

TEST(JsonEngineTypes, AnimationCurveKeysFollowTheKindOfTheirMember)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    JsonValue notArray = JsonObject();
    AddJsonMember(notArray, "m_Curve", JsonValue(5));
    {
        LogCapture log;
        ReadJsonMember(std::move(notArray), curve);
        EXPECT_EQ(log.CountMessage("Unexpected node type."), 1u);
    }
    // The key list is preloaded with the curve's own keys, so an unreadable m_Curve assigns the
    // same key again.
    EXPECT_EQ(curve.GetKeyCount(), 1);

    JsonValue null = JsonObject();
    // Null counts as an empty array here, so the keys are removed rather than kept.
    AddJsonMember(null, "m_Curve", JsonValue());
    ReadJsonMember(std::move(null), curve);
    EXPECT_EQ(curve.GetKeyCount(), 0);
}

TEST(JsonEngineTypes, GradientReadRepairsKeyCounts)
{
    Gradient gradient;
    const JsonValue written = WriteJsonMember(gradient);
    // Eight colours, eight colour times, eight alpha times and two counts make 26 members.
    EXPECT_EQ(written.MemberCount(), 8u + 8u + 8u + 2u);
    EXPECT_EQ(written["ctime1"].GetInt(), 65535);

    JsonValue node = JsonObject();
    JsonValue key0 = JsonObject();
    AddJsonMember(key0, "r", JsonValue(10));
    AddJsonMember(key0, "g", JsonValue(20));
    AddJsonMember(key0, "b", JsonValue(30));
    AddJsonMember(key0, "a", JsonValue(40));
    AddJsonMember(node, "key0", std::move(key0));
    // This time is discarded: with fewer than two colour keys the repair sets the first two times
    // to 0 and 65535.
    AddJsonMember(node, "ctime1", JsonValue(100));
    AddJsonMember(node, "m_NumColorKeys", JsonValue(1));
    AddJsonMember(node, "m_NumAlphaKeys", JsonValue(0));
    Gradient read;
    // Clearing key 1 first proves that its colour comes from key 0: r, g and b through the colour
    // repair, a through the alpha repair.
    read.m_Keys[1] = ColorRGBA32(0, 0, 0, 0);
    ReadJsonMember(std::move(node), read);
    EXPECT_EQ(read.m_NumColorKeys, 2);
    EXPECT_EQ(read.m_NumAlphaKeys, 2);
    EXPECT_EQ(read.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(read.m_ColorTime[0], 0);
    EXPECT_EQ(read.m_ColorTime[1], 65535);
    EXPECT_EQ(read.m_AlphaTime[1], 65535);

    JsonValue tooMany = JsonObject();
    // 200 still fits in a byte, so it arrives intact and is then cut to kGradientMaxKeys.
    AddJsonMember(tooMany, "m_NumColorKeys", JsonValue(200));
    ReadJsonMember(std::move(tooMany), read);
    EXPECT_EQ(read.m_NumColorKeys, kGradientMaxKeys) << "never more keys than the gradient holds";
}
} // namespace
