// The script math that asks the engine, checked through the script API against rotations, matrix
// products and colour curves computed independently here in double precision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/LogCapture.h"

namespace {

using KolviEngine::Matrix4x4;
using KolviEngine::Quaternion;
using KolviEngine::Vector3;

// Compares the script math with a second computation in double precision, built from the small
// vector helpers below. Rotations are mostly judged by what they do to probe vectors: Rotate
// applies the quaternion under test and RotateAbout gives the expected place. A quaternion and its
// negation therefore both pass, as they are the same rotation. The fixture registers the internal
// calls first, since the script functions reach the engine through them.
struct Vec
{
    double x, y, z;
};

Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(double s, Vec a)
{
    return {s * a.x, s * a.y, s * a.z};
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(Vec a)
{
    return std::sqrt(Dot(a, a));
}
Vec ToVec(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

// v + 2w (u x v) + 2 u x (u x v) for the unit quaternion (u, w).
Vec Rotate(const Quaternion& q, Vec v)
{
    // A quarter turn about y has u = (0, 0.7071, 0) and w = 0.7071. For v = (1, 0, 0), uv is (0,
    // 0, -0.7071); the second term adds (0, 0, -1), the third (-1, 0, 0), and the result is (0, 0,
    // -1).
    Vec u{q.x, q.y, q.z};
    Vec uv = Cross(u, v);
    return v + (2.0 * q.w) * uv + 2.0 * Cross(u, uv);
}

// Rodrigues' rotation of v about the unit axis k by the angle.
Vec RotateAbout(Vec k, double radians, Vec v)
{
    // The axis must have unit length, so callers normalise it first. A quarter turn about y leaves
    // just the cross product for (1, 0, 0), which is (0, 0, -1), in agreement with Rotate.
    return std::cos(radians) * v + std::sin(radians) * Cross(k, v) + (Dot(k, v) * (1.0 - std::cos(radians))) * k;
}

void ExpectNear(Vec actual, Vec expected, double tolerance, const std::string& context)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << context;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << context;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << context;
}

// The three unit vectors determine a rotation completely; the fourth mixes signs and sizes so that
// errors in combined terms show as well.
const Vec kProbes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -2, 1.5}};

class MathBindingsTest : public ::testing::Test
{
protected:
    // Runs anew for each test, because the framework builds a fresh fixture every time.
    MathBindingsTest() { RegisterAllInternalCalls(); }
};

TEST_F(MathBindingsTest, AngleAxisRotatesAboutTheAxisByTheAngleInDegrees)
{
    struct Case
    {
        float degrees;
        Vector3 axis;
    };
    // Axes of length 2 and 5 check that length is divided out, -45 checks the sign, and 720 is two
    // full turns, which must leave the probes in place.
    const Case cases[] = {{90, {0, 1, 0}}, {180, {0, 2, 0}}, {-45, {1, 1, 0}}, {30, {0.2f, -3, 0.5f}}, {720, {0, 0, 5}}};
    for (const Case& c : cases)
    {
        Quaternion q = Quaternion::AngleAxis(c.degrees, c.axis);
        std::string context = "angle " + std::to_string(c.degrees);
        // Rotate is only right for a unit quaternion, so the length is checked before the probes.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-5) << context;
        Vec axis = ToVec(c.axis);
        Vec unit = (1.0 / Length(axis)) * axis;
        for (Vec probe : kProbes)
            ExpectNear(Rotate(q, probe), RotateAbout(unit, c.degrees * M_PI / 180.0, probe), 1e-5, context);
    }
}

TEST_F(MathBindingsTest, ADegenerateAxisGivesTheIdentity)
{
    // The second axis is not zero, but its length of 1e-7 lies below the binding's limit of
    // 0.000001 and is treated as if it were.
    for (Vector3 axis : {Vector3{0, 0, 0}, Vector3{0, 1e-7f, 0}})
    {
        Quaternion q = Quaternion::AngleAxis(90, axis);
        EXPECT_TRUE(q.Equals(Quaternion::get_identity())) << axis.y;
    }
}

TEST_F(MathBindingsTest, InverseIsTheConjugateWithoutDivision)
{
    // The squared length is 1 + 4 + 9 + 16 = 30. A full inverse would divide by it; the exact
    // components expected here show that no division takes place.
    Quaternion inverse = Quaternion::Inverse(Quaternion(1, -2, 3, 4));
    EXPECT_TRUE(inverse.Equals(Quaternion(-1, 2, -3, 4)));
    Quaternion q = Quaternion::AngleAxis(70, Vector3(1, 2, 3));
    // For a unit quaternion the conjugate does undo the rotation, so the probes return to where
    // they were.
    for (Vec probe : kProbes)
        ExpectNear(Rotate(Quaternion::Inverse(q), Rotate(q, probe)), probe, 1e-5, "inverse undoes the rotation");
}

TEST_F(MathBindingsTest, EulerAnglesTurnAboutZThenXThenY)
{
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {-80, 170, 5}};
    for (const Vector3& degrees : cases)
    {
        Quaternion q = Quaternion::Euler(degrees);
        std::string context = std::to_string(degrees.x) + "," + std::to_string(degrees.y) + "," +
                              std::to_string(degrees.z);
        for (Vec probe : kProbes)
        {
            // The three turns are applied one after another, and their order matters. For (10, 20,
            // 30) the probe turns 30 degrees about z, then 10 about x, then 20 about y.
            Vec expected = RotateAbout({0, 0, 1}, degrees.z * M_PI / 180.0, probe);
            expected = RotateAbout({1, 0, 0}, degrees.x * M_PI / 180.0, expected);
            expected = RotateAbout({0, 1, 0}, degrees.y * M_PI / 180.0, expected);
            ExpectNear(Rotate(q, probe), expected, 1e-5, context);
        }
        // The angles read back give the same rotation (they may be another triple).
        Quaternion again = Quaternion::Euler(q.get_eulerAngles());
        // The tolerance is wider than above because the rotation has gone through angles and back
        // in single precision.
        for (Vec probe : kProbes)
            ExpectNear(Rotate(again, probe), Rotate(q, probe), 1e-4, context + " read back");
    }
}

TEST_F(MathBindingsTest, EulerAnglesOfAnUnnormalisedOrZeroQuaternion)
{
    Quaternion q = Quaternion::Euler(10, 20, 30);
    // Three times the unit length, yet the same direction, so the angles read from it must not
    // change.
    Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
    Vector3 angles = scaled.get_eulerAngles();
    ExpectNear(ToVec(angles), ToVec(q.get_eulerAngles()), 1e-3, "the length does not matter");
    ExpectNear(ToVec(Quaternion(0, 0, 0, 0).get_eulerAngles()), {0, 0, 0}, 1e-6, "zero reads as the identity");
}

TEST_F(MathBindingsTest, SlerpFollowsTheShorterArcWithAClampedFraction)
{
    Quaternion from = Quaternion::AngleAxis(10, Vector3(0, 1, 0));
    Quaternion to = Quaternion::AngleAxis(100, Vector3(0, 1, 0));
    // The same rotation as to, but on the far side: an interpolation that ignored the sign would
    // take the long way round.
    Quaternion toNegated(-to.x, -to.y, -to.z, -to.w);
    struct Case
    {
        float t;
        double expectedDegrees;
    };
    // The arc runs from 10 to 100 degrees, so a fraction of 0.25 lands at 10 + 22.5 = 32.5. The
    // fractions -3 and 7 are clamped to the two ends.
    const Case cases[] = {{0, 10}, {0.5f, 55}, {0.25f, 32.5}, {1, 100}, {-3, 10}, {7, 100}};
    for (const Case& c : cases)
        for (const Quaternion& target : {to, toNegated})
        {
            Quaternion q = Quaternion::Slerp(from, target, c.t);
            ExpectNear(Rotate(q, {1, 0, 0}), RotateAbout({0, 1, 0}, c.expectedDegrees * M_PI / 180.0, {1, 0, 0}),
                       1e-5, "t " + std::to_string(c.t));
        }
}

TEST_F(MathBindingsTest, LookRotationPointsZAlongForwardAndYTowardsUp)
{
    struct Case
    {
        Vector3 forward, up;
    };
    // The vectors are not all of unit length, and (1, 2, 3) is not perpendicular to its up vector,
    // so up can only be followed approximately there.
    const Case cases[] = {{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {0, 1, 0}}, {{0, 0, -4}, {1, 1, 0}}};
    for (const Case& c : cases)
    {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        Vec forward = ToVec(c.forward);
        ExpectNear(Rotate(q, {0, 0, 1}), (1.0 / Length(forward)) * forward, 1e-5, "forward");
        Vec y = Rotate(q, {0, 1, 0});
        // The cross product is the normal of the plane through forward and up, so a zero dot
        // product places y in that plane. The next check rules out y pointing the opposite way.
        EXPECT_NEAR(Dot(Cross(forward, ToVec(c.up)), y), 0.0, 1e-5) << "y lies in the plane of forward and up";
        EXPECT_GT(Dot(y, ToVec(c.up)), 0.0);
    }
}

TEST_F(MathBindingsTest, LookRotationAlongUpStillTurnsZOntoForward)
{
    // Forward and up are parallel and fix no roll, so just the direction of z is checked.
    Quaternion q = Quaternion::LookRotation(Vector3(0, 3, 0), Vector3(0, 1, 0));
    ExpectNear(Rotate(q, {0, 0, 1}), {0, 1, 0}, 1e-5, "forward parallel to up");
}

TEST_F(MathBindingsTest, AZeroViewingVectorIsLoggedAndGivesTheIdentity)
{
    // Has to exist before the call, so that the message is captured.
    LogCapture log;
    Quaternion q = Quaternion::LookRotation(Vector3(0, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(q.Equals(Quaternion::get_identity()));
    EXPECT_EQ(log.CountMessage("Look rotation viewing vector is zero"), 1u);
}

// The 4x4 product of two column-major matrices, in double precision.
std::array<double, 16> Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    // The braces set all sixteen sums to zero, which the additions below need.
    std::array<double, 16> product{};
    // Element (row, column) sits at column * 4 + row, and k walks along a row of a and down a
    // column of b.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                product[size_t(column * 4 + row)] += double(a.m[k * 4 + row]) * b.m[column * 4 + k];
    return product;
}

TEST_F(MathBindingsTest, TRSScalesThenRotatesThenTranslates)
{
    Vector3 position(1, -2, 3), scale(2, 0.5f, -1);
    Quaternion rotation = Quaternion::AngleAxis(40, Vector3(1, 1, 0));
    Matrix4x4 trs = Matrix4x4::TRS(position, rotation, scale);
    for (Vec probe : kProbes)
    {
        Vector3 moved = trs.MultiplyPoint3x4(Vector3(float(probe.x), float(probe.y), float(probe.z)));
        // The probe (0.3, -2, 1.5) is first scaled to (0.6, -1, -1.5), then rotated, then moved by
        // the position. Another order would give another point, since the scale is uneven.
        Vec expected = Rotate(rotation, {probe.x * scale.x, probe.y * scale.y, probe.z * scale.z}) + ToVec(position);
        ExpectNear(ToVec(moved), expected, 1e-5, "TRS");
    }
    // The bottom row of an affine matrix is 0, 0, 0, 1; its first and last elements are checked.
    EXPECT_EQ(trs.get_Item(3, 0), 0.0f);
    EXPECT_EQ(trs.get_Item(3, 3), 1.0f);
}

TEST_F(MathBindingsTest, InverseTimesTheMatrixIsTheIdentity)
{
    // The third matrix has 5 in its last corner instead of 1, so an inverse written just for
    // affine matrices would fail on it.
    const Matrix4x4 cases[] = {
        Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3)),
        Matrix4x4::TRS(Vector3(-5, 0, 0), Quaternion::get_identity(), Vector3(0.1f, 0.1f, 10)),
        Matrix4x4{{2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 0, 0, 1, 5}},
    };
    for (const Matrix4x4& matrix : cases)
    {
        std::array<double, 16> product = Multiply(Matrix4x4::Inverse(matrix), matrix);
        // The indices 0, 5, 10 and 15 are the diagonal.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product[size_t(i)], i % 5 == 0 ? 1.0 : 0.0, 1e-5) << i;
    }
}

TEST_F(MathBindingsTest, ASingularMatrixInvertsToZero)
{
    // In the second matrix one column is twice another, so its determinant is zero although most
    // of its entries are not.
    const Matrix4x4 cases[] = {Matrix4x4{}, Matrix4x4{{1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}}};
    for (const Matrix4x4& matrix : cases)
        EXPECT_TRUE(Matrix4x4::Inverse(matrix).Equals(Matrix4x4{}));
}

double SrgbToLinear(double x)
{
    // The sRGB curve: a straight piece near black, then a power. An input of 0.5 gives (0.555 /
    // 1.055) to the power 2.4, about 0.214.
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

TEST_F(MathBindingsTest, GammaCurvesFollowTheStandardColourSpaceAndMeetAtOne)
{
    // 0.04045 is where the two pieces of the curve meet, and 0.02 lies on the straight one.
    for (float x : {0.0f, 0.02f, 0.04045f, 0.2f, 0.5f, 0.73f, 0.999f})
    {
        EXPECT_NEAR(KolviEngine::Mathf::GammaToLinearSpace(x), SrgbToLinear(x), 1e-5) << x;
        EXPECT_NEAR(KolviEngine::Mathf::LinearToGammaSpace(float(SrgbToLinear(x))), x, 1e-4) << x;
    }
    EXPECT_EQ(KolviEngine::Mathf::GammaToLinearSpace(1), 1.0f);
    EXPECT_EQ(KolviEngine::Mathf::LinearToGammaSpace(1), 1.0f);
    // Negative input is cut to zero. Above one a plain power of 2.2 takes over, so 2 becomes about
    // 4.59 in linear space.
    EXPECT_EQ(KolviEngine::Mathf::LinearToGammaSpace(-0.5f), 0.0f);
    EXPECT_NEAR(KolviEngine::Mathf::GammaToLinearSpace(2), std::pow(2.0, 2.2), 1e-4);
    EXPECT_NEAR(KolviEngine::Mathf::LinearToGammaSpace(2), std::pow(2.0, 1 / 2.2), 1e-5);
}

TEST_F(MathBindingsTest, PerlinNoiseIsSmoothBoundedAndRestsOnTheLattice)
{
    // Gradient noise is zero at whole coordinates, so what remains is the offset and the scaling:
    // 0.69 / 1.483, about 0.465.
    const float atLattice = 0.69f / 1.483f;
    for (float x : {0.0f, 3.0f, -17.0f, 1000.0f})
        EXPECT_NEAR(KolviEngine::Mathf::PerlinNoise(x, 2.0f), atLattice, 1e-6) << x;
    float lowest = 1, highest = 0;
    for (int i = 0; i < 400; ++i)
    {
        // The uneven steps land at varied places inside the lattice cells, and y starts at -9 so
        // that negative coordinates are covered.
        float x = 0.37f * float(i), y = 0.11f * float(i) - 9.0f;
        float value = KolviEngine::Mathf::PerlinNoise(x, y);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        // Raw noise between -1 and 1 maps to about -0.209 to 1.140, so values a little outside 0
        // to 1 are accepted.
        EXPECT_GE(value, (-1.0f + 0.69f) / 1.483f);
        EXPECT_LE(value, (1.0f + 0.69f) / 1.483f);
        EXPECT_NEAR(KolviEngine::Mathf::PerlinNoise(x + 0.001f, y), value, 0.01f) << "continuous at " << x;
        // A larger x leaves fewer digits for the fraction in a float, hence a tolerance instead of
        // equality.
        EXPECT_NEAR(KolviEngine::Mathf::PerlinNoise(x + 256.0f, y), value, 1e-3f) << "repeats every 256";
    }
    // The bounds alone would also pass for a constant; this demands a real spread.
    EXPECT_GT(highest - lowest, 0.3f) << "the noise varies";
}

} // namespace
