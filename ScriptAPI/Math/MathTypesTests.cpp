// The math value types' closed-form rules: tolerant and exact equality, rounding, angles, and the
// vector, rotation and rectangle operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Math/Geometry.h"

namespace {

using KolviEngine::Mathf;
using KolviEngine::Quaternion;
using KolviEngine::Rect;
using KolviEngine::Vector2;
using KolviEngine::Vector3;

TEST(MathfTest, ScalarRulesTable)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // The angle rows trace Repeat: from 10 to 350 the raw 340 exceeds 180 and becomes -20, while
    // 180 stays because only values above it are folded. From 350 to 10 the difference is 20, so
    // half way is 360, left unwrapped. With crossed bounds Clamp answers 10, since the lower test
    // comes first.
    const Case cases[] = {
        {"Round(2.5)", Mathf::Round(2.5f), 2.0f},
        {"Round(3.5)", Mathf::Round(3.5f), 4.0f},
        {"Round(-2.5)", Mathf::Round(-2.5f), -2.0f},
        {"Round(-1.5)", Mathf::Round(-1.5f), -2.0f},
        {"Round(2.6)", Mathf::Round(2.6f), 3.0f},
        {"RoundToInt(-3.5)", float(Mathf::RoundToInt(-3.5f)), -4.0f},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1.0f},
        {"Clamp(5, 10, 0)", Mathf::Clamp(5.0f, 10.0f, 0.0f), 10.0f},
        {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10, 350), -20.0f},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0, 180), 180.0f},
        {"DeltaAngle(0, 540)", Mathf::DeltaAngle(0, 540), 180.0f},
        {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350, 10, 0.5f), 360.0f},
        {"InverseLerp(5, 5, 7)", Mathf::InverseLerp(5, 5, 7), 0.0f},
        {"InverseLerp(0, 10, 15)", Mathf::InverseLerp(0, 10, 15), 1.0f},
        {"MoveTowards(0, 10, 20)", Mathf::MoveTowards(0, 10, 20), 10.0f},
        {"MoveTowards(0, 10, -1)", Mathf::MoveTowards(0, 10, -1), -1.0f},
        {"FloorToInt(NaN)", float(Mathf::FloorToInt(std::numeric_limits<float>::quiet_NaN())), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    // NaN fails both comparisons in Clamp01 and falls through; it needs isnan because NaN never
    // equals itself, so a table row could not express it.
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(std::numeric_limits<float>::quiet_NaN())));
    // The difference is about 1.2e-7, under the relative tolerance of 1e-6 times 1.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    // Near zero the relative part shrinks with the values: 1e-6 times 1e-5 is 1e-11, far below the
    // difference of 1e-5.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 0.00001f));
    // Here the floor of eight times Epsilon, about 9.4e-38, decides; the relative part alone would
    // reject the pair.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-38f));
}

// Values no int32 holds: the conversions saturate (NaN gives 0) and Round keeps them.
TEST(MathfTest, ValuesOutsideTheInt32RangeSaturateAndRoundKeepsThem)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float value;
        int32_t toInt; // RoundToInt, FloorToInt and CeilToInt alike
    };
    const Case cases[] = {
        {"NaN", kNaN, 0},         {"+inf", kInf, INT32_MAX},       {"-inf", -kInf, INT32_MIN},
        {"1e10", 1e10f, INT32_MAX}, {"-1e10", -1e10f, INT32_MIN}, {"3e38", 3e38f, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.toInt) << c.what;
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.toInt) << c.what;
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.toInt) << c.what;
        const float rounded = Mathf::Round(c.value);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(rounded)) << c.what;
        else
            EXPECT_EQ(rounded, c.value) << c.what << ": a float this large is integral already";
    }
}

// Every quarter from -1000 to 1000: the nearest whole number, ties to the even one, the sign kept
// where the result is zero; and the values next to a half and to the float's last fraction bit.
TEST(MathfTest, RoundGoesToTheNearestWholeNumberTiesToTheEvenOneAndKeepsTheSign)
{
    // Quarters are exact in binary, so the float holds each value without error and the integer
    // arithmetic below is a true reference.
    for (int32_t quarters = -4000; quarters <= 4000; ++quarters)
    {
        const float value = float(quarters) * 0.25f;
        // Integer division truncates toward zero, hence the separate negative branch. For -2.5,
        // quarters is -10: whole is -3, rest is 2, a tie, and the odd -3 moves up to -2.
        const int32_t whole = quarters >= 0 ? quarters / 4 : -((-quarters + 3) / 4); // floor
        const int32_t rest = quarters - whole * 4;                                  // 0..3
        const int32_t expected = rest < 2 ? whole : rest > 2 ? whole + 1 : whole + (whole & 1);
        const float rounded = Mathf::Round(value);
        ASSERT_EQ(rounded, float(expected)) << value;
        ASSERT_EQ(Mathf::RoundToInt(value), expected) << value;
        // -0 compares equal to 0, so only the sign bit shows that -0.25 gives -0 and 0.25 gives
        // +0.
        if (expected == 0)
        {
            ASSERT_EQ(std::signbit(rounded), std::signbit(value)) << value;
        }
    }
    // These catch rounding done by adding a half in single precision: 0.49999997 is the float just
    // below a half, and 16777215 plus 0.5 would become 16777216. 8388607.5 is the last float with
    // a fraction and ties to the even 8388608.
    const struct
    {
        float value;
        float rounded;
    } edges[] = {
        {0.49999997f, 0.0f}, {0.50000006f, 1.0f}, {-0.49999997f, -0.0f}, {8388607.5f, 8388608.0f},
        {8388606.5f, 8388606.0f}, {-8388607.5f, -8388608.0f}, {16777215.0f, 16777215.0f},
    };
    for (const auto& e : edges)
    {
        EXPECT_EQ(Mathf::Round(e.value), e.rounded) << e.value;
        EXPECT_EQ(std::signbit(Mathf::Round(e.value)), std::signbit(e.rounded)) << e.value;
    }
}

TEST(MathfTest, SmoothDampApproachesTheTargetWithoutPassingIt)
{
    float velocity = 0;
    float value = 0;
    for (int step = 0; step < 2000; ++step)
    {
        // The velocity goes in by reference and carries over from step to step. The 2000 steps of
        // 0.02 cover 40 time units against a smooth time of 0.3, ample to settle within the
        // tolerance below.
        const float next = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(next, 10.0f);
        ASSERT_GE(next, value) << "never moves back";
        value = next;
    }
    EXPECT_NEAR(value, 10.0f, 1e-5f);

    // A leftover velocity of 5 makes sure that the 0 expected below was written by the call.
    velocity = 5;
    EXPECT_EQ(Mathf::SmoothDamp(10.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 10.0f);
    EXPECT_EQ(velocity, 0.0f) << "at the target with no time passing the velocity is 0";
}

TEST(VectorTest, ToleranceAndExactnessTable)
{
    struct Case
    {
        Vector3 a, b;
        bool tolerantEqual;
        bool exactEqual;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The second and third rows pin the tolerance from both sides: a distance of 9.9e-06 is equal,
    // 1e-05 no longer is. The NaN row separates the two comparisons, as Equals accepts NaN against
    // NaN and the operator does not.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3.000001f}, true, false},
        {{0, 0, 0}, {0, 0, 9.9e-06f}, true, false},
        {{0, 0, 0}, {0, 0, 1e-05f}, false, false},
        {{nan, 0, 0}, {nan, 0, 0}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.z << " against " << c.b.z);
        EXPECT_EQ(c.a == c.b, c.tolerantEqual);
        // With a NaN both == and != are false, so != is not simply the negation of ==.
        EXPECT_EQ(c.a != c.b, !c.tolerantEqual && !std::isnan(c.a.x));
        EXPECT_EQ(c.a.Equals(c.b), c.exactEqual);
    }
}

TEST(VectorTest, LengthsDirectionsAndIndices)
{
    // A vector this short normalizes to zero, not to (1, 0, 0).
    EXPECT_EQ(Vector3(1e-06f, 0, 0).get_normalized().Equals(Vector3::get_zero()), true);
    const Vector2 unit = Vector2(3, 4).get_normalized();
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, 0.8f);
    // A zero vector has no direction; the expected answer is 90, the angle whose cosine is 0, and
    // not NaN.
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, 0}), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::Angle({1, 0}, {-1, 0}), 180.0f, 1e-3f);
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3).Equals({3, 0, 0}));
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 20).Equals({10, 0, 0}));
    // Projecting onto a zero vector must give zero instead of a division by its zero length.
    EXPECT_TRUE(Vector3::Project({1, 2, 3}, Vector3::get_zero()).Equals(Vector3::get_zero()));
    EXPECT_TRUE(Vector3::Cross(Vector3::get_right(), Vector3::get_up()).Equals(Vector3::get_forward()));
    EXPECT_EQ(Vector3(1, 2, 3).get_Item(2), 3.0f);
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::Vector4().get_Item(4); }), "System.IndexOutOfRangeException");
    Vector2 unchanged(1, 1);
    EXPECT_EQ(sr::RaisedClassName([&] { unchanged.set_Item(2, 5); }), "System.IndexOutOfRangeException");
    EXPECT_TRUE(unchanged.Equals({1, 1})) << "a failed set changes nothing";

    // A smooth time of 0 at the target has to leave both position and velocity finite and at rest.
    Vector3 velocity;
    EXPECT_TRUE(Vector3::SmoothDamp({1, 1, 1}, {1, 1, 1}, velocity, 0, 10, 0.02f).Equals({1, 1, 1}));
    EXPECT_TRUE(velocity.Equals(Vector3::get_zero()));
}

TEST(QuaternionTest, ComparisonIsOnTheSignedDotProduct)
{
    // The root of a half is both sine and cosine of 45 degrees, the half angle, so q turns 90
    // degrees about y.
    const float half = std::sqrt(0.5f);
    const Quaternion q(0, half, 0, half);
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    EXPECT_TRUE(q == q);
    // The dot product of q with its negation is -1, and equality looks for a value near +1.
    EXPECT_FALSE(q == negated) << "the same rotation, but not equal";
    EXPECT_TRUE(q != negated);
    const Quaternion identity = Quaternion::get_identity();
    EXPECT_EQ(Quaternion::Angle(identity, Quaternion(0, 0, 0, -1)), 0.0f) << "q and -q are one rotation";
    const Vector3 turned = q * Vector3(1, 0, 0);
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.z, -1, 1e-6f);
    const Quaternion twice = q * q; // 180 degrees about y
    EXPECT_NEAR(Quaternion::Angle(Quaternion::get_identity(), twice), 180.0f, 1e-2f);

    KolviEngine::Matrix4x4 matrix;
    // Each element holds its own index, which exposes the storage order: row 1, column 2 is 1 + 2
    // * 4 = 9, so columns are contiguous.
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = float(i);
    EXPECT_EQ(matrix.get_Item(1, 2), 9.0f);
    const Vector3 moved = matrix.MultiplyPoint3x4({1, 1, 1});
    EXPECT_EQ(moved.x, 0.0f + 4 + 8 + 12) << "the bottom row is ignored";
    EXPECT_EQ(sr::RaisedClassName([&] { matrix.GetColumn(4); }), "System.IndexOutOfRangeException");
}

TEST(RectTest, EdgesContainmentAndOverlap)
{
    const Rect square(0, 0, 10, 10);
    // The minimum edges belong to the rectangle and the maximum edges do not, so neighbours
    // sharing an edge neither share points nor overlap.
    EXPECT_TRUE(square.Contains(Vector2(0, 0)));
    EXPECT_TRUE(square.Contains(Vector2(9.99f, 5)));
    EXPECT_FALSE(square.Contains(Vector2(10, 5)));
    EXPECT_FALSE(square.Overlaps(Rect(10, 0, 5, 5)));
    // The negative width spans 0 to 10 backwards, so the plain test finds no overlap; passing true
    // puts the edges in order first.
    const Rect inverted(10, 0, -10, 10);
    EXPECT_FALSE(inverted.Overlaps(Rect(2, 2, 2, 2)));
    EXPECT_TRUE(inverted.Overlaps(Rect(2, 2, 2, 2), true));

    Rect edited = square;
    // Moving one edge keeps the opposite one: xMin 2 leaves xMax at 10 and the width at 8, then
    // xMax 4 leaves a width of 2.
    edited.set_xMin(2);
    EXPECT_TRUE(edited == Rect(2, 0, 8, 10));
    edited.set_xMax(4);
    EXPECT_TRUE(edited == Rect(2, 0, 2, 10));

    // The direction is normalized, so GetPoint measures in units of distance and not in multiples
    // of the given 5.
    const KolviEngine::Ray ray({0, 0, 0}, {0, 0, 5});
    EXPECT_TRUE(ray.get_direction().Equals({0, 0, 1}));
    EXPECT_TRUE(ray.GetPoint(2).Equals({0, 0, 2}));
}

TEST(PlaneTest, RaysHitInFrontMissWhenParallel)
{
    // The normal is scaled to length 1 before the distance is taken as minus its dot product with
    // the point; the raw normal would give -6.
    const KolviEngine::Plane plane({0, 2, 0}, {0, 3, 0});
    EXPECT_TRUE(plane.get_normal().Equals({0, 1, 0}));
    EXPECT_EQ(plane.get_distance(), -3.0f);
    float enter = -1;
    EXPECT_TRUE(plane.Raycast(KolviEngine::Ray({0, 5, 0}, {0, -1, 0}), enter));
    EXPECT_EQ(enter, 2.0f);
    // A miss still writes enter: 0 for a parallel ray, a negative distance when the plane lies
    // behind. Callers have to go by the returned bool.
    EXPECT_FALSE(plane.Raycast(KolviEngine::Ray({0, 5, 0}, {1, 0, 0}), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(plane.Raycast(KolviEngine::Ray({0, 5, 0}, {0, 1, 0}), enter)) << "the plane is behind";
    EXPECT_LT(enter, 0.0f);
}

} // namespace
