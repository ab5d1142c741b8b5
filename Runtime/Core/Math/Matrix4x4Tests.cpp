/*
 * Checks matrix layout, composition order, projections, inverses and strided point transforms
 * against hand-computed values or a second route to the same result. FromRows lets expected
 * matrices be written row by row, TRS builds inputs through SetTRS, and ExpectMatrixNear compares
 * with a tolerance. EXPECT_EQ on matrices is exact float equality, so it is used where the values
 * have no rounding or both sides run the same arithmetic. Table-driven tests stream the case name
 * so that a failure identifies its row.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Transposes the written layout into column-major storage through Get: rows[0][3], the x
// translation, lands in m_Data[12].
Matrix4x4f FromRows(const float (&rows)[4][4])
{
    Matrix4x4f m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.Get(row, column) = rows[row][column];
    return m;
}

Matrix4x4f TRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(p, q, s);
    return m;
}

// The raw components have a squared length of 0.9, and WriteQuaternionRotation needs a unit
// quaternion, hence Normalize. All nine elements of the resulting rotation are non-zero and it is
// not symmetric, so a transposed rotation cannot pass unnoticed.
const Quaternionf kSomeRotation = Normalize(Quaternionf(0.1f, -0.4f, 0.3f, 0.8f));

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float epsilon)
{
    // EXPECT_NEAR does not stop the loop, so one run reports every wrong element. The index is the
    // storage index: element 13 is row 1, column 3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], epsilon) << "element " << i;
}
} // namespace

TEST(Matrix4x4, StorageIsColumnMajorWithTheTranslationInElements12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(2.0f, m[13]);
    EXPECT_EQ(3.0f, m[14]);
    // Compares addresses, not values: Get(1, 3) must refer to element 3 * 4 + 1 = 13 itself.
    EXPECT_EQ(&m.Get(1, 3), &m.m_Data[13]);
    EXPECT_EQ(Vector3f(5.0f, 7.0f, 9.0f), m.MultiplyPoint3(Vector3f(4.0f, 5.0f, 6.0f)));
    // A direction ignores column 3, so the same input that moved as a point comes back unchanged.
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), m.MultiplyVector3(Vector3f(4.0f, 5.0f, 6.0f)));
}

TEST(Matrix4x4, TRSAppliesScaleThenRotationThenTranslation)
{
    Vector3f p(1.0f, -2.0f, 3.0f), s(2.0f, 3.0f, 4.0f);
    Matrix4x4f translation, rotation, scale;
    translation.SetTranslate(p);
    QuaternionToMatrix(kSomeRotation, rotation);
    scale.SetScale(s);
    // With column vectors the rightmost factor acts first, so scale stands last in the product.
    // The two routes round differently, which is why a tolerance is needed.
    ExpectMatrixNear(translation * rotation * scale, TRS(p, kSomeRotation, s), 1e-6f);

    Vector3f point(0.5f, 0.25f, -1.0f);
    // Repeats the order on a single point without any 4x4 matrix, so an error shared by the matrix
    // routines would still show.
    Vector3f expected = RotateVectorByQuat(kSomeRotation, Scale(s, point)) + p;
    EXPECT_TRUE(CompareApproximately(expected, TRS(p, kSomeRotation, s).MultiplyPoint3(point), 1e-6f));
}

TEST(Matrix4x4, TRInverseUndoesTR)
{
    Vector3f p(5.0f, -1.0f, 2.5f);
    Matrix4x4f tr, inverse;
    tr.SetTR(p, kSomeRotation);
    inverse.SetTRInverse(p, kSomeRotation);
    // The inverse holds the conjugate rotation and the translation -p turned by it. Storing plain
    // -p would fail here because the rotation is not the identity.
    ExpectMatrixNear(Matrix4x4f::identity, inverse * tr, 1e-6f);
    ExpectMatrixNear(Matrix4x4f::identity, tr * inverse, 1e-6f);
}

TEST(Matrix4x4, ScaleAndTranslateMultiplyOnTheRight)
{
    // This quaternion gives a rotation matrix of exact zeros and ones that sends x to y, y to z
    // and z to x. All later values are small integers, so exact comparison is valid.
    Matrix4x4f m = TRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(2.0f, 3.0f, 4.0f));
    Vector3f v(3.0f, -5.0f, 7.0f);
    Matrix4x4f translation, scale;
    translation.SetTranslate(v);
    scale.SetScale(v);
    // Translate changes its object, so it runs on a copy. The offset goes through the scaled axes:
    // columns (0, 2, 0), (0, 0, 3), (4, 0, 0) and v = (3, -5, 7) move the position from (1, 2, 3)
    // to (29, 8, -12).
    EXPECT_EQ(m * translation, Matrix4x4f(m).Translate(v));
    EXPECT_EQ(m * scale, Matrix4x4f(m).Scale(v));
}

TEST(Matrix4x4, AxesSetColumnsAndTransposedAxesSetRows)
{
    // Twelve different values make any misplaced element visible. The axes need not be
    // orthonormal, because these setters only place numbers.
    Vector3f a(1.0f, 2.0f, 3.0f), b(4.0f, 5.0f, 6.0f), c(7.0f, 8.0f, 9.0f), p(10.0f, 11.0f, 12.0f);
    Matrix4x4f axes, transposed, positioned;
    axes.SetAxes(a, b, c);
    transposed.SetAxesTransposed(a, b, c);
    positioned.SetAxesAndPosition(a, b, c, p);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(a[i], axes.Get(i, 0));
        EXPECT_EQ(b[i], axes.Get(i, 1));
        EXPECT_EQ(c[i], axes.Get(i, 2));
        EXPECT_EQ(a[i], transposed.Get(0, i));
        EXPECT_EQ(b[i], transposed.Get(1, i));
        EXPECT_EQ(c[i], transposed.Get(2, i));
    }
    EXPECT_EQ(Vector3f::zero, axes.GetPosition());
    EXPECT_EQ(p, positioned.GetPosition());
    EXPECT_EQ(1.0f, axes[15]);

    Matrix3x3f m3;
    m3.SetColumns(a, b, c);
    EXPECT_EQ(axes, Matrix4x4f().SetFromMatrix3x3(m3));
}

TEST(Matrix4x4, ProjectionMatrices)
{
    struct Case
    {
        const char* name;
        Matrix4x4f actual;
        float expected[4][4];
    };
    // In the first case cot(45 degrees) = 1, divided by aspect 2 gives 0.5, and the depth terms
    // are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3. A point at z = -1 gets depth (2 -
    // 3) / 1 = -1, and one at z = -3 gets (6 - 3) / 3 = 1. The off-centre bounds -1..3 put the
    // ortho offset in column 3 but the frustum offset in column 2, where it is multiplied by z.
    const Case cases[] = {
        {"perspective 90 degrees, aspect 2, 1..3",
         Matrix4x4f().SetPerspective(90.0f, 2.0f, 1.0f, 3.0f),
         {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}}},
        {"perspective by cotangent 4, 1..3",
         Matrix4x4f().SetPerspectiveCotan(4.0f, 1.0f, 3.0f),
         {{4, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}}},
        {"ortho -1..3, -2..2, 1..5",
         Matrix4x4f().SetOrtho(-1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 5.0f),
         {{0.5f, 0, 0, -0.5f}, {0, 0.5f, 0, 0}, {0, 0, -0.5f, -1.5f}, {0, 0, 0, 1}}},
        {"frustum -1..3, -2..2, 1..5",
         Matrix4x4f().SetFrustum(-1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 5.0f),
         {{0.5f, 0, 0.5f, 0}, {0, 0.5f, 0, 0}, {0, 0, -1.5f, -2.5f}, {0, 0, -1, 0}}},
    };
    // The comparison is exact, so a new case needs expected values that floats represent and that
    // the computation reaches without rounding.
    for (const Case& c : cases)
        EXPECT_EQ(FromRows(c.expected), c.actual) << c.name;
}

TEST(Matrix4x4, DeterminantIsExactWhereSinglePrecisionWouldCancel)
{
    // 10000 * 10000 - 10001 * 9999 = 1, but 10001 * 9999 has no exact float.
    Matrix4x4f m = FromRows({{10000, 10001, 0, 0}, {9999, 10000, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // Near 1e8 floats are 8 apart, so 99999999 would round to 100000000 and the single-precision
    // difference would be 0 instead of 1.
    EXPECT_EQ(1.0f, m.Determinant());
    // A rotation has determinant 1 and translation adds nothing, leaving 2 * 3 * 4 = 24. The next
    // check keeps the sign of a mirroring scale.
    EXPECT_NEAR(24.0f, TRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(2, 3, 4)).Determinant(), 1e-4f);
    EXPECT_NEAR(-2.0f, Matrix4x4f().SetScale(Vector3f(1, -2, 1)).Determinant(), 1e-6f);
}

TEST(Matrix4x4, MultiplyAllowsTheOutputToBeAnInput)
{
    Matrix4x4f a = TRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(2, 1, 1));
    // The perspective bottom row is 0 0 -1 0, so the full product is needed, not the affine one.
    Matrix4x4f b = Matrix4x4f().SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Matrix4x4f expected = a * b;
    Matrix4x4f inPlace = a;
    MultiplyMatrices4x4(inPlace, b);
    EXPECT_EQ(expected, inPlace);
    Matrix4x4f right = b;
    // Here the output is the right operand. Without a temporary, writing element (0, 0) would
    // destroy a value that rows 1 to 3 of the same column still read.
    MultiplyMatrices4x4(a, right, right);
    EXPECT_EQ(expected, right);
}

TEST(Matrix4x4, AffineMultiplyMatchesTheFullProductOfAffineMatrices)
{
    Matrix4x4f a = TRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(2, 1, 0.5f));
    Matrix4x4f b = TRS(Vector3f(-4, 0.5f, 9), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, 3, 1));
    Matrix4x4f product;
    MultiplyMatrices3x4(a, b, product);
    EXPECT_EQ(a * b, product);
    // The bottom row of the inputs is ignored.
    Matrix4x4f skewed = b;
    // In a full product this 7 would add 7 times a's translation, (7, 14, 21), to column 0. The
    // call below also writes over its own right operand.
    skewed.Get(3, 0) = 7.0f;
    MultiplyMatrices3x4(a, skewed, skewed);
    EXPECT_EQ(product, skewed);
}

TEST(Matrix4x4, Inverse)
{
    struct Case
    {
        const char* name;
        Matrix4x4f in;
        bool invertible;
        // Selects the check: exact cases are compared with expected, the others must multiply back
        // to the identity and leave expected unused. Singular cases are exact with an empty
        // expected, which is the all-zero matrix.
        bool exact;
        Matrix4x4f expected;
    };
    // The row-swap case has 0 at (0, 0), so elimination must take its pivot from row 1. With
    // dependent rows, the pivot 2 leaves 2 - 0.5 * 4 = 0 exactly, which the test for a zero pivot
    // catches.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, true, true, Matrix4x4f::identity},
        {"scale and translation",
         FromRows({{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 8, 3}, {0, 0, 0, 1}}),
         true,
         true,
         FromRows({{0.5f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, 0.125f, -0.375f}, {0, 0, 0, 1}})},
        {"needs a row swap",
         FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 4}, {0, 0, 0, 1}}),
         true,
         true,
         FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, -4}, {0, 0, 0, 1}})},
        {"TRS", TRS(Vector3f(1, -2, 3), kSomeRotation, Vector3f(2, 0.5f, 3)), true, false, {}},
        {"perspective", Matrix4x4f().SetPerspective(60.0f, 1.5f, 0.3f, 100.0f), true, false, {}},
        {"zero column", FromRows({{1, 0, 2, 0}, {3, 0, 4, 0}, {5, 0, 6, 1}, {0, 0, 0, 1}}), false, true, {}},
        {"zero scale on y", FromRows({{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), false, true, {}},
        {"dependent rows", FromRows({{1, 2, 0, 0}, {2, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), false, true, {}},
        {"zero matrix", Matrix4x4f(), false, true, {}},
    };
    for (const Case& c : cases)
    {
        // Starts non-zero, so an all-zero result must have been written by the call.
        Matrix4x4f out = Matrix4x4f().SetScale(Vector3f(9, 9, 9));
        EXPECT_EQ(c.invertible, InvertMatrix4x4(c.in, out)) << c.name;
        if (c.exact)
            EXPECT_EQ(c.expected, out) << c.name;
        else
            ExpectMatrixNear(Matrix4x4f::identity, c.in * out, 2e-5f);

        // Inverting in place must give identical values, for singular inputs too.
        Matrix4x4f inPlace = c.in;
        InvertMatrix4x4(inPlace, inPlace);
        EXPECT_EQ(out, inPlace) << c.name;
    }
}

TEST(Matrix4x4, AffineInverse)
{
    struct Case
    {
        const char* name;
        Matrix4x4f in;
        bool invertible;
    };
    // The two small scales straddle the 1e-25 limit on the squared determinant. The mirrored case
    // has determinant -1, which must not count as too small.
    const Case cases[] = {
        {"TRS", TRS(Vector3f(1, -2, 3), kSomeRotation, Vector3f(2, 0.5f, 3)), true},
        {"mirrored", TRS(Vector3f(0, 4, 0), kSomeRotation, Vector3f(-1, 1, 1)), true},
        {"scale 1e-4: determinant squared 1e-24", Matrix4x4f().SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f)), true},
        {"scale 1e-5: determinant squared 1e-30", Matrix4x4f().SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f)), false},
        {"scale 1e-9", Matrix4x4f().SetScale(Vector3f(1e-9f, 1e-9f, 1e-9f)), false},
        {"flat", TRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(1, 0, 1)), false},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(c.invertible, InvertAffineMatrix(c.in, out)) << c.name;
        if (!c.invertible)
        {
            EXPECT_EQ(Matrix4x4f(), out) << c.name;
            // A rejected matrix has no inverse, so the comparisons below do not apply.
            continue;
        }
        Matrix4x4f product;
        MultiplyMatrices3x4(out, c.in, product);
        EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-5f)) << c.name;
        Matrix4x4f general;
        InvertMatrix4x4(c.in, general);
        // The tolerance is relative plus absolute: for scale 1e-4 the inverse holds 1e4, allowing
        // an error of about 0.1, while elements near zero rely on the 1e-6 term.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(general[i], out[i], 1e-5f * Abs(general[i]) + 1e-6f) << c.name << " element " << i;
    }
}

TEST(Matrix4x4, CompareApproximatelyLooksAtEveryElement)
{
    Matrix4x4f a = TRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f::one);
    for (int i = 0; i < 16; ++i)
    {
        // Disturbs one element per pass by 0.01, between the two epsilons, so skipping any element
        // would fail the first check.
        Matrix4x4f b = a;
        b[i] += 0.01f;
        EXPECT_FALSE(CompareApproximately(a, b, 0.005f)) << i;
        EXPECT_TRUE(CompareApproximately(a, b, 0.02f)) << i;
    }
}

TEST(Matrix4x4, ClassifyScale)
{
    struct Case
    {
        Vector3f scale;
        int expected;
    };
    // Lengths carry no sign, so -3 on all axes is still uniform. Zero lengths are equal yet give
    // 2, and 2.1 / 2 = 1.05 exceeds the allowed ratio.
    const Case cases[] = {
        {{1, 1, 1}, 0},       {{1.000005f, 1, 0.999995f}, 0}, {{2, 2, 2}, 1}, {{-3, -3, -3}, 1},
        {{1, 2, 1}, 2},       {{0, 0, 0}, 2},                 {{2, 2, 2.1f}, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ClassifyScale(Matrix4x4f().SetScale(c.scale), 1e-5f))
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        // Rotation and translation do not change the kind.
        EXPECT_EQ(c.expected, ClassifyScale(TRS(Vector3f(4, 5, 6), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), c.scale), 1e-5f));
    }
}

TEST(Matrix4x4, TransformPointsThroughByteStrides)
{
    Matrix4x4f m = TRS(Vector3f(10, 20, 30), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(2, 2, 2));
    const Vector3f points[3] = {{1, 0, 0}, {0, 1, 0}, {1, 2, 3}};

    // Packed 13-byte records, so most of the vectors are unaligned; transformed in place.
    constexpr size_t kStride = 13;
    // The vectors start at offsets 1, 14 and 27, and the last one ends at byte 39, the array's
    // size. Byte 0 of each record is a zero-filled gap that would reveal a stray write.
    unsigned char packed[3 * kStride] = {};
    for (int i = 0; i < 3; ++i)
        std::memcpy(packed + i * kStride + 1, &points[i], sizeof(Vector3f));
    TransformPointsAffine(m, packed + 1, kStride, packed + 1, kStride, 3);
    Vector3f directions[3];
    TransformPoints3x3(m, points, directions, 3);

    for (int i = 0; i < 3; ++i)
    {
        Vector3f moved;
        // Copied out with memcpy because reading a Vector3f through a misaligned pointer is
        // undefined.
        std::memcpy(&moved, packed + i * kStride + 1, sizeof(moved));
        EXPECT_EQ(m.MultiplyPoint3(points[i]), moved);
        EXPECT_EQ(m.MultiplyVector3(points[i]), directions[i]);
        EXPECT_EQ(0, packed[i * kStride]) << "bytes between records stay untouched";
    }
    // Anchors the comparisons above to a hand-computed value: (1, 0, 0) scales to (2, 0, 0), turns
    // to (0, 2, 0) and moves to (10, 22, 30).
    EXPECT_EQ(Vector3f(10, 22, 30), m.MultiplyPoint3(points[0]));
}

TEST(Matrix3x3, InvertGoesThroughTheFourByFourInverse)
{
    Matrix4x4f m4 = TRS(Vector3f::zero, kSomeRotation, Vector3f(2, 0.5f, -3));
    Matrix3x3f m;
    m.FromMatrix4x4(m4);
    // Invert overwrites its object, so m is kept for the product.
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m * inverse;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(Matrix3x3f::identity[i], product[i], 1e-6f) << i;

    Matrix3x3f normalMatrix = m;
    ASSERT_TRUE(normalMatrix.InvertTranspose());
    Matrix3x3f inverseTransposed = inverse;
    inverseTransposed.Transpose();
    // Demands the same bits as Invert followed by Transpose; memcmp even tells -0 from 0.
    EXPECT_EQ(0, std::memcmp(&normalMatrix, &inverseTransposed, sizeof(Matrix3x3f)));

    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    // A failed Invert still changes the matrix: the check below expects it to equal a
    // default-constructed one bit for bit.
    EXPECT_FALSE(singular.Invert());
    const Matrix3x3f zero;
    EXPECT_EQ(0, std::memcmp(&singular, &zero, sizeof(Matrix3x3f)));
}
