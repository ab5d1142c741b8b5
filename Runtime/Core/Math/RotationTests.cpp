/*
 * Checks the conversions between quaternions, matrices and Euler angles, and the rotations built
 * from directions. Table-driven cases run each conversion forward and, where there is an inverse,
 * back again, so the two directions check each other as well as the literal expected values.
 * Quaternions that come back from a conversion are mostly compared up to sign, because a round
 * trip may return the negated one. The Euler tests loop over the six orders and use two small axis
 * tables to find which angle is special in each.
 */
#include "Runtime/Core/Math/Rotation.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Testing/LogCapture.h"

namespace
{
const float kHalfSqrt2 = 0.70710677f;

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float epsilon)
{
    // A component-wise comparison would reject (0, 0, 0, -1) against (0, 0, 0, 1). Their dot
    // product is -1, so the actual value is negated before the components are compared.
    Quaternionf aligned = Dot(expected, actual) < 0.0f ? -actual : actual;
    EXPECT_NEAR(expected.x, aligned.x, epsilon);
    EXPECT_NEAR(expected.y, aligned.y, epsilon);
    EXPECT_NEAR(expected.z, aligned.z, epsilon);
    EXPECT_NEAR(expected.w, aligned.w, epsilon);
}

// The axis each order applies second (0 = x, 1 = y, 2 = z) and the one it applies first.
const int kMiddleAxis[kRotationOrderCount] = {1, 2, 2, 0, 0, 1};
// Both tables are indexed by RotationOrder and must follow its numbering: order 4 applies z, x, y,
// so its first axis is 2 and its middle axis is 0.
const int kFirstAxis[kRotationOrderCount] = {0, 0, 1, 1, 2, 2};

Vector3f Degrees(float x, float y, float z)
{
    return Vector3f(x, y, z) * kDeg2Rad;
}
} // namespace

TEST(Rotation, QuaternionToMatrixAndBack)
{
    struct Case
    {
        const char* name;
        Quaternionf q;
        Vector3f in;
        Vector3f out;
    };
    // The cases reach both branches of MatrixToQuaternion. The identity has trace 3 and takes the
    // first. The half turns have trace -1 and the 120 degree turn has trace 0, so they take the
    // second, and the half turns about x, y and z each make a different diagonal element the
    // largest.
    const Case cases[] = {
        {"identity", Quaternionf::identity, {1, 2, 3}, {1, 2, 3}},
        {"90 about z", {0, 0, kHalfSqrt2, kHalfSqrt2}, {1, 0, 0}, {0, 1, 0}},
        {"90 about x", {kHalfSqrt2, 0, 0, kHalfSqrt2}, {0, 1, 0}, {0, 0, 1}},
        {"120 about the diagonal", {0.5f, 0.5f, 0.5f, 0.5f}, {1, 2, 3}, {3, 1, 2}},
        {"180 about x", {1, 0, 0, 0}, {1, 2, 3}, {1, -2, -3}},
        {"180 about y", {0, 1, 0, 0}, {1, 2, 3}, {-1, 2, -3}},
        {"180 about z", {0, 0, 1, 0}, {1, 2, 3}, {-1, -2, 3}},
        {"170 about a tilted axis", AxisAngleToQuaternion(Normalize(Vector3f(1, -2, 0.5f)), 170.0f * kDeg2Rad),
         {0, 0, 1}, {0.03746f, -0.45384f, -0.89029f}},
        {"general", Normalize(Quaternionf(0.1f, -0.4f, 0.3f, 0.8f)), {1, 0, 0}, {0.44444f, 0.44444f, 0.77778f}},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix(c.q, m);
        EXPECT_TRUE(CompareApproximately(c.out, m.MultiplyVector3(c.in), 1e-5f)) << c.name;
        // Compares the matrix with direct rotation by the quaternion, which ties the two
        // conventions together independently of the literals in the table.
        EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(c.q, c.in), m.MultiplyVector3(c.in), 1e-6f)) << c.name;

        Matrix4x4f m4;
        QuaternionToMatrix(c.q, m4);
        // The 4x4 overload must add no translation and must rotate exactly as the 3x3 one does,
        // hence no tolerance here.
        EXPECT_EQ(Vector3f::zero, m4.GetPosition()) << c.name;
        EXPECT_EQ(m.MultiplyVector3(c.in), m4.MultiplyVector3(c.in)) << c.name;

        Quaternionf back;
        MatrixToQuaternion(m, back);
        ExpectSameRotation(c.q, back, 1e-6f);
    }

    // Rotations whose matrices are exact give the quaternion back bit for bit.
    Matrix3x3f m;
    Quaternionf back;
    for (Quaternionf q : {Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Quaternionf(1, 0, 0, 0), Quaternionf(0, 1, 0, 0),
                          Quaternionf(0, 0, 1, 0), Quaternionf::identity})
    {
        QuaternionToMatrix(q, m);
        MatrixToQuaternion(m, back);
        EXPECT_EQ(q, back);
    }
}

TEST(Rotation, EulerOrders)
{
    // Angles (30, 45, 60) degrees about x, y, z applied in each order; expected quaternions from
    // the product of the three axis rotation matrices.
    const Quaternionf expected[kRotationOrderCount] = {
        {0.022260027f, 0.439679740f, 0.360423406f, 0.822363172f},
        {0.391903837f, 0.439679740f, 0.360423406f, 0.723317411f},
        {0.022260027f, 0.200562121f, 0.531975695f, 0.822363172f},
        {0.022260027f, 0.439679740f, 0.531975695f, 0.723317411f},
        {0.391903837f, 0.200562121f, 0.360423406f, 0.822363172f},
        {0.391903837f, 0.200562121f, 0.531975695f, 0.723317411f},
    };
    Vector3f angles = Degrees(30, 45, 60);
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        SCOPED_TRACE(order);
        Quaternionf q = EulerToQuaternion(angles, RotationOrder(order));
        ExpectSameRotation(expected[order], q, 1e-6f);
        // Angles come back unchanged only away from the pole. The largest middle angle here is 60
        // degrees, whose pole term is 0.5 * sin 60 = 0.433, below the 0.499999 limit.
        Vector3f back = QuaternionToEuler(q, RotationOrder(order));
        EXPECT_TRUE(CompareApproximately(angles, back, 2e-6f)) << back.x << " " << back.y << " " << back.z;
    }

    // EulerToMatrix is order 4: z first, then x, then y.
    Matrix3x3f fromEuler, fromQuaternion;
    EulerToMatrix(angles, fromEuler);
    QuaternionToMatrix(EulerToQuaternion(angles, kRotationOrderZXY), fromQuaternion);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromQuaternion[i], fromEuler[i], 1e-6f) << i;
}

TEST(Rotation, EulerAnglesWrapIntoOneTurn)
{
    // A turn about the first or last axis of an order reads back as that one angle (turns about
    // the middle axis are covered by the pole test below).
    struct Case
    {
        const char* name;
        Vector3f axis;
        float radians;
        float expected;
    };
    // Negative angles gain one turn: -1.570796 + 6.283185 = 4.712389. The two small angles sit on
    // either side of the -0.0001 limit below which wrapping starts, so -0.00005 stays negative.
    const Case cases[] = {
        {"-90 degrees about x", Vector3f::xAxis, -90.0f * kDeg2Rad, 4.712389f},
        {"-90 degrees about y", Vector3f::yAxis, -90.0f * kDeg2Rad, 4.712389f},
        {"-90 degrees about z", Vector3f::zAxis, -90.0f * kDeg2Rad, 4.712389f},
        {"-0.00005 is not wrapped", Vector3f::zAxis, -0.00005f, -0.00005f},
        {"-0.0002 is wrapped", Vector3f::zAxis, -0.0002f, 6.2829855f},
        {"179 degrees", Vector3f::zAxis, 179.0f * kDeg2Rad, 179.0f * kDeg2Rad},
    };
    for (const Case& c : cases)
    {
        Quaternionf q = AxisAngleToQuaternion(c.axis, c.radians);
        for (int order = 0; order < kRotationOrderCount; ++order)
        {
            // The middle angle comes from an arcsine, which spans only -90 to 90 degrees. A turn
            // of 179 degrees about that axis would read back as 1 degree, with 180 on the other
            // two axes.
            if (c.axis[kMiddleAxis[order]] == 1.0f)
                continue;
            Vector3f angles = QuaternionToEuler(q, RotationOrder(order));
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(c.axis[axis] == 1.0f ? c.expected : 0.0f, angles[axis], 2e-6f)
                    << c.name << ", order " << order << ", axis " << axis;
        }
    }
    EXPECT_EQ(Vector3f::zero, QuaternionToEuler(Quaternionf::identity, kRotationOrderZXY));
}

TEST(Rotation, EulerAtThePoleZeroesTheFirstAngle)
{
    // The middle angle at +-90 degrees; the first and last rotations then turn about one axis.
    for (float middle : {90.0f, -90.0f})
        for (int order = 0; order < kRotationOrderCount; ++order)
        {
            SCOPED_TRACE(testing::Message() << "order " << order << ", middle " << middle);
            Vector3f angles(40.0f, 25.0f, 10.0f);
            // Overwrites whichever of the three angles this order applies second; the other two
            // keep their values and are the ones that merge.
            angles[kMiddleAxis[order]] = middle;
            Quaternionf q = EulerToQuaternion(angles * kDeg2Rad, RotationOrder(order));
            Vector3f back = QuaternionToEuler(q, RotationOrder(order));
            // Exact, because the gimbal lock branch assigns a constant 0.
            EXPECT_EQ(0.0f, back[kFirstAxis[order]]);
            // -90 degrees wraps to 270, hence 3 pi / 2. The tolerance is wide because the arcsine
            // is steep near 1: an error of 1e-7 in the sine moves the angle by about 4.5e-4.
            EXPECT_NEAR(middle > 0.0f ? kPI / 2 : 3 * kPI / 2, back[kMiddleAxis[order]], 1e-3f);
            // Only the combined rotation survives, not the separate angles. In order 0, (40, 90,
            // 10) reads back as (0, 90, 330): a turn of 40 about x before the quarter turn about y
            // equals -40 about z after it, and 10 - 40 = -30 wraps to 330.
            ExpectSameRotation(q, EulerToQuaternion(back, RotationOrder(order)), 1e-3f);
        }
}

TEST(Rotation, InvalidOrderIsReported)
{
    LogCapture capture;
    // 6 and -1 lie just outside the two ends of the valid range 0-5.
    EXPECT_EQ(Quaternionf::identity, EulerToQuaternion(Degrees(10, 20, 30), RotationOrder(6)));
    EXPECT_EQ(Vector3f::zero, QuaternionToEuler(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), RotationOrder(-1)));
    EXPECT_EQ(1u, capture.CountMessage("Invalid rotation order 6."));
    EXPECT_EQ(1u, capture.CountMessage("Invalid rotation order -1."));
    // ASSERT rather than EXPECT, so that the test stops before indexing an empty list.
    ASSERT_EQ(2u, capture.GetMessages().size());
    EXPECT_EQ(kLogTypeError, capture.GetMessages()[0].type);
}

TEST(Rotation, LookRotation)
{
    struct Case
    {
        const char* name;
        Vector3f forward;
        Vector3f up;
        bool succeeds;
        Quaternionf expected;
    };
    // Only the part of up perpendicular to forward counts: (0, 1, 1) with forward z gives the same
    // x axis as (0, 1, 0). In the rolled case y lands on (1, 0, 0), a turn of -90 degrees about z.
    // The failures are a forward shorter than 1e-5 or a cross product of up and forward that
    // vanishes.
    const Case cases[] = {
        {"forward", {0, 0, 1}, {0, 1, 0}, true, Quaternionf::identity},
        {"unnormalised forward", {0, 0, 5}, {0, 3, 0}, true, Quaternionf::identity},
        {"right", {1, 0, 0}, {0, 1, 0}, true, {0, kHalfSqrt2, 0, kHalfSqrt2}},
        {"back", {0, 0, -1}, {0, 1, 0}, true, {0, 1, 0, 0}},
        {"up tilted towards forward", {0, 0, 1}, {0, 1, 1}, true, Quaternionf::identity},
        {"rolled", {0, 0, 1}, {1, 0, 0}, true, {0, 0, -kHalfSqrt2, kHalfSqrt2}},
        {"forward parallel to up", {0, 2, 0}, {0, 1, 0}, false, {}},
        {"zero forward", {0, 0, 0}, {0, 1, 0}, false, {}},
        {"tiny forward", {0, 0, 1e-6f}, {0, 1, 0}, false, {}},
        {"zero up", {0, 0, 1}, {0, 0, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        // Filled with a scale that is no rotation, so an identity found after a failure must have
        // been written by the call.
        m.SetScale(Vector3f(7, 7, 7));
        EXPECT_EQ(c.succeeds, LookRotationToMatrix(c.forward, c.up, m)) << c.name;
        Quaternionf q(9, 9, 9, 9);
        EXPECT_EQ(c.succeeds, LookRotation(c.forward, c.up, q)) << c.name;
        if (!c.succeeds)
        {
            // The two functions fail differently: these failures reset the matrix to the identity,
            // but leave the quaternion as the caller had it.
            EXPECT_EQ(Vector3f::xAxis, m.GetColumn(0)) << c.name << ": identity";
            EXPECT_EQ(Vector3f::zAxis, m.GetColumn(2)) << c.name << ": identity";
            EXPECT_EQ(Quaternionf(9, 9, 9, 9), q) << c.name << ": unchanged";
            continue;
        }
        ExpectSameRotation(c.expected, q, 1e-6f);
        EXPECT_TRUE(CompareApproximately(Normalize(c.forward), m.GetColumn(2), 1e-6f)) << c.name;
    }
}

TEST(Rotation, FromToRotation)
{
    struct Case
    {
        const char* name;
        Vector3f from;
        Vector3f to;
    };
    // The cases cover the three paths of FromToRotation. "almost the same" has a dot product above
    // 0.999999 and gives the identity; "nearly opposite" is below -0.999999 and gives a half turn.
    // For "opposite x" the cross product with the x axis is zero, so the y axis is used instead.
    const Case cases[] = {
        {"x to y", Vector3f::xAxis, Vector3f::yAxis},
        {"same", Vector3f::zAxis, Vector3f::zAxis},
        {"almost the same", Vector3f::zAxis, Normalize(Vector3f(0, 1e-4f, 1))},
        {"opposite x", Vector3f::xAxis, -Vector3f::xAxis},
        {"opposite y", Vector3f::yAxis, -Vector3f::yAxis},
        {"opposite diagonal", Normalize(Vector3f(1, 1, 1)), -Normalize(Vector3f(1, 1, 1))},
        {"nearly opposite", Vector3f::zAxis, Normalize(Vector3f(0, 1e-3f, -1))},
        {"general", Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-2, 1, 0.5f))},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        FromToRotation(c.from, c.to, m);
        // The tolerance has to admit the shortcuts: for "nearly opposite" the half turn sends z to
        // exactly -z, which is about 1e-3 away from the requested vector.
        EXPECT_TRUE(CompareApproximately(c.to, m.MultiplyVector3(c.from), 2e-3f)) << c.name;
        // A rotation: orthonormal, determinant 1.
        Matrix3x3f transposed = m;
        Matrix3x3f product = transposed.Transpose() * m;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(Matrix3x3f::identity[i], product[i], 1e-5f) << c.name << " " << i;
        // Orthonormal columns alone would also admit a mirror image, whose determinant is -1.
        EXPECT_NEAR(1.0f, Dot(Cross(m.GetColumn(0), m.GetColumn(1)), m.GetColumn(2)), 1e-5f) << c.name;
    }

    // x onto y is a quarter turn about z, exactly.
    Matrix3x3f quarter;
    // Here the dot product is 0 and the cross product is (0, 0, 1), so h = 1 and the matrix is
    // built from 0, 1 and -1 without rounding.
    FromToRotation(Vector3f::xAxis, Vector3f::yAxis, quarter);
    EXPECT_EQ(Vector3f(0, 1, 0), quarter.GetColumn(0));
    EXPECT_EQ(Vector3f(-1, 0, 0), quarter.GetColumn(1));
    EXPECT_EQ(Vector3f(0, 0, 1), quarter.GetColumn(2));
}
