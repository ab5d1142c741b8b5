#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstring>
#include <utility>

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    float cotangent = 1.0f / Tan(fovY * kDeg2Rad * 0.5f);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    float deltaZ = zNear - zFar;
    *this = Matrix4x4f();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / deltaZ;
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    float width = right - left;
    float height = top - bottom;
    float depth = zFar - zNear;
    *this = Matrix4x4f();
    m_Data[0] = 2.0f / width;
    m_Data[5] = 2.0f / height;
    m_Data[10] = -2.0f / depth;
    m_Data[12] = -(left + right) / width;
    m_Data[13] = -(top + bottom) / height;
    m_Data[14] = -(zFar + zNear) / depth;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    float width = right - left;
    float height = top - bottom;
    float depth = zFar - zNear;
    *this = Matrix4x4f();
    m_Data[0] = 2.0f * zNear / width;
    m_Data[5] = 2.0f * zNear / height;
    m_Data[8] = (right + left) / width;
    m_Data[9] = (top + bottom) / height;
    m_Data[10] = -(zFar + zNear) / depth;
    m_Data[11] = -1.0f;
    m_Data[14] = -(2.0f * zFar * zNear) / depth;
    return *this;
}

float Matrix4x4f::Determinant() const
{
    // Laplace expansion by the 2x2 minors of rows 0-1 and their complements in rows 2-3.
    auto minor = [this](int row0, int row1, int column0, int column1) {
        return double(Get(row0, column0)) * double(Get(row1, column1)) -
               double(Get(row1, column0)) * double(Get(row0, column1));
    };
    return float(minor(0, 1, 0, 1) * minor(2, 3, 2, 3) - minor(0, 1, 0, 2) * minor(2, 3, 1, 3) +
                 minor(0, 1, 0, 3) * minor(2, 3, 1, 2) + minor(0, 1, 1, 2) * minor(2, 3, 0, 3) -
                 minor(0, 1, 1, 3) * minor(2, 3, 0, 2) + minor(0, 1, 2, 3) * minor(2, 3, 0, 1));
}

Matrix4x4f InvertedMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse = Matrix4x4f::identity;
    InvertMatrix4x4(matrix, inverse);
    return inverse;
}

bool InvertMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Rows of [in | identity]; the elimination turns the left half into the identity and the
    // right half into the inverse.
    float rows[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            rows[row][column] = in.Get(row, column);
            rows[row][column + 4] = row == column ? 1.0f : 0.0f;
        }

    for (int column = 0; column < 4; ++column)
    {
        int pivotRow = column;
        for (int row = column + 1; row < 4; ++row)
            if (Abs(rows[row][column]) > Abs(rows[pivotRow][column]))
                pivotRow = row;
        if (rows[pivotRow][column] == 0.0f)
        {
            out = Matrix4x4f();
            return false;
        }
        if (pivotRow != column)
            std::swap(rows[pivotRow], rows[column]);

        // Entries left of the pivot column are never read again, so they are not updated.
        float inversePivot = 1.0f / rows[column][column];
        for (int k = column; k < 8; ++k)
            rows[column][k] *= inversePivot;
        for (int row = 0; row < 4; ++row)
        {
            float factor = rows[row][column];
            if (row == column || factor == 0.0f)
                continue;
            for (int k = column; k < 8; ++k)
                rows[row][k] -= factor * rows[column][k];
        }
    }

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = rows[row][column + 4];
    return true;
}

bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f& out)
{
    auto a = [&in](int row, int column) { return in.Get(row, column); };
    float cofactor00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    float cofactor01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    float cofactor02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    float determinant = a(0, 0) * cofactor00 + a(0, 1) * cofactor01 + a(0, 2) * cofactor02;
    // Squared in double: the square of a tiny float determinant would underflow to 0.
    if (double(determinant) * double(determinant) < 1e-25)
    {
        out = Matrix4x4f();
        return false;
    }

    float inverseDeterminant = 1.0f / determinant;
    Matrix4x4f result;
    result.Get(0, 0) = cofactor00 * inverseDeterminant;
    result.Get(1, 0) = cofactor01 * inverseDeterminant;
    result.Get(2, 0) = cofactor02 * inverseDeterminant;
    result.Get(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * inverseDeterminant;
    result.Get(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * inverseDeterminant;
    result.Get(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * inverseDeterminant;
    result.Get(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * inverseDeterminant;
    result.Get(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * inverseDeterminant;
    result.Get(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * inverseDeterminant;
    result.SetPosition(-result.MultiplyVector3(in.GetPosition()));
    result.Get(3, 3) = 1.0f;
    out = result;
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!CompareApproximately(a[i], b[i], epsilon))
            return false;
    return true;
}

int ClassifyScale(const Matrix4x4f& m, float epsilon)
{
    float lengths[3] = {Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ())};
    float smallest = lengths[0];
    float largest = lengths[0];
    bool allUnit = true;
    for (float length : lengths)
    {
        allUnit = allUnit && CompareApproximately(length, 1.0f, epsilon);
        smallest = length < smallest ? length : smallest;
        largest = length > largest ? length : largest;
    }
    if (allUnit)
        return 0;
    if (smallest != 0.0f && largest / smallest < 1.0f + epsilon)
        return 1;
    return 2;
}

namespace
{
// Applies transform to count vectors read and written through byte strides. memcpy keeps packed
// vertex data with unaligned strides well-defined, and lets out be the same memory as in.
template <class Transform>
void TransformStrided(const void* in, size_t inStride, void* out, size_t outStride, size_t count,
                      Transform transform)
{
    const char* source = static_cast<const char*>(in);
    char* destination = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v;
        std::memcpy(&v, source, sizeof(v));
        v = transform(v);
        std::memcpy(destination, &v, sizeof(v));
    }
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                        size_t count)
{
    TransformStrided(in, inStride, out, outStride, count, [&m](const Vector3f& v) { return m.MultiplyVector3(v); });
}

void TransformPointsAffine(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                           size_t count)
{
    TransformStrided(in, inStride, out, outStride, count, [&m](const Vector3f& v) { return m.MultiplyPoint3(v); });
}
