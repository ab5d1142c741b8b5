#pragma once
// 4x4 float matrix, column-major: the element at row r, column c is m_Data[c * 4 + r]. Columns 0-2
// are the axes, column 3 the translation; points are column vectors multiplied on the right
// (p' = M p). A plain standard-layout value of 64 bytes: scripts pass it by address.
#include <cstddef>
#include <type_traits>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f
{
public:
    float m_Data[16] = {};

    constexpr Matrix4x4f() = default;

    constexpr float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    constexpr float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    constexpr float& operator[](int index) { return m_Data[index]; }
    constexpr float operator[](int index) const { return m_Data[index]; }

    constexpr Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    constexpr Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    constexpr Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    constexpr Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    constexpr void SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }

    constexpr Matrix4x4f& SetIdentity()
    {
        *this = Matrix4x4f();
        m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
        return *this;
    }

    constexpr Matrix4x4f& SetTranslate(const Vector3f& v)
    {
        SetIdentity();
        SetPosition(v);
        return *this;
    }

    constexpr Matrix4x4f& SetScale(const Vector3f& v)
    {
        *this = Matrix4x4f();
        m_Data[0] = v.x;
        m_Data[5] = v.y;
        m_Data[10] = v.z;
        m_Data[15] = 1.0f;
        return *this;
    }

    // Upper 3x3 from m, no translation, bottom row 0 0 0 1.
    constexpr Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m)
    {
        return SetAxes(m.GetColumn(0), m.GetColumn(1), m.GetColumn(2));
    }

    constexpr Matrix4x4f& SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
    {
        return SetAxesAndPosition(x, y, z, Vector3f::zero);
    }

    constexpr Matrix4x4f& SetAxesAndPosition(const Vector3f& x, const Vector3f& y, const Vector3f& z,
                                             const Vector3f& p)
    {
        SetIdentity();
        const Vector3f* columns[4] = {&x, &y, &z, &p};
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) = (*columns[column])[row];
        return *this;
    }

    // Rows 0-2 = a, b, c: the inverse of the orthonormal basis with axes a, b, c.
    constexpr Matrix4x4f& SetAxesTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        SetAxes(a, b, c);
        for (int row = 0; row < 3; ++row)
            for (int column = row + 1; column < 3; ++column)
            {
                float swapped = Get(row, column);
                Get(row, column) = Get(column, row);
                Get(column, row) = swapped;
            }
        return *this;
    }

    // Rotation of q, then translation by p.
    constexpr Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q)
    {
        SetTranslate(p);
        WriteQuaternionRotation(q, m_Data, 4);
        return *this;
    }

    // Scale first, then rotation of q, then translation by p.
    constexpr Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
    {
        SetTR(p, q);
        ScaleAxes(s);
        return *this;
    }

    // The inverse of SetTR(p, q): translation by -p, then the rotation of q's conjugate.
    constexpr Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q)
    {
        SetIdentity();
        WriteQuaternionRotation(Conjugate(q), m_Data, 4);
        SetPosition(MultiplyVector3(-p));
        return *this;
    }

    // Columns 0-2 multiplied by v.x, v.y, v.z: this matrix times a scale matrix.
    constexpr Matrix4x4f& Scale(const Vector3f& v)
    {
        for (int row = 0; row < 4; ++row)
        {
            Get(row, 0) *= v.x;
            Get(row, 1) *= v.y;
            Get(row, 2) *= v.z;
        }
        return *this;
    }

    // This matrix times a translation by v.
    constexpr Matrix4x4f& Translate(const Vector3f& v)
    {
        for (int row = 0; row < 4; ++row)
            Get(row, 3) += Get(row, 0) * v.x + Get(row, 1) * v.y + Get(row, 2) * v.z;
        return *this;
    }

    // f = cot(fovY / 2), with the vertical field of view in degrees; depth maps to -1..1.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);

    // Computed in double precision so that nearly singular matrices keep a usable sign and size.
    float Determinant() const;

    constexpr Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }

    constexpr Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    constexpr Matrix4x4f operator*(const Matrix4x4f& b) const;
    constexpr Matrix4x4f& operator*=(const Matrix4x4f& b) { return *this = *this * b; }
    constexpr bool operator==(const Matrix4x4f& b) const
    {
        for (int i = 0; i < 16; ++i)
            if (m_Data[i] != b.m_Data[i])
                return false;
        return true;
    }

    static const Matrix4x4f identity;

private:
    // Columns 0-2 (rows 0-2) times s.x, s.y, s.z.
    constexpr void ScaleAxes(const Vector3f& s)
    {
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) *= s[column];
    }
};

inline constexpr Matrix4x4f Matrix4x4f::identity = Matrix4x4f().SetIdentity();

static_assert(sizeof(Matrix4x4f) == 64 && std::is_standard_layout_v<Matrix4x4f> &&
              std::is_trivially_copyable_v<Matrix4x4f>);

// out = a x b; out may be a or b.
constexpr void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column) + a.Get(row, 3) * b.Get(3, column);
    out = result;
}

// a = a x b.
constexpr void MultiplyMatrices4x4(Matrix4x4f& a, const Matrix4x4f& b)
{
    MultiplyMatrices4x4(a, b, a);
}

constexpr Matrix4x4f Matrix4x4f::operator*(const Matrix4x4f& b) const
{
    Matrix4x4f result;
    MultiplyMatrices4x4(*this, b, result);
    return result;
}

// out = a x b with both taken as affine (bottom row 0 0 0 1), which saves the bottom row's work;
// out may be a or b.
constexpr void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // All four rows are computed, as in the full product, so whole columns are written at once;
    // the bottom row is set on the output afterwards.
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.Get(row, column) =
                a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
    for (int row = 0; row < 4; ++row)
        result.Get(row, 3) += a.Get(row, 3);
    out = result;
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

// Rotation of q in the upper 3x3, no translation.
constexpr void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    m.SetTR(Vector3f::zero, q);
}

// Gauss-Jordan elimination with partial pivoting. A pivot of exactly 0 means the matrix is
// singular: out becomes all zeros and false is returned. out may be in.
bool InvertMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out);
// The same as a value: all zeros for a singular matrix.
Matrix4x4f InvertedMatrix(const Matrix4x4f& matrix);

// Inverse of an affine matrix: the upper 3x3 by cofactors, the translation -(inverse x
// translation). When the square of the 3x3 determinant is below 1e-25 out becomes all zeros and
// false is returned. out may be in.
bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f& out);

// True when all 16 elements differ by at most epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// From the lengths of columns 0-2: 0 when all are within epsilon of 1, 1 when they are equal
// within the ratio 1 + epsilon (and none is zero), else 2.
int ClassifyScale(const Matrix4x4f& m, float epsilon);

// Each vector times the upper 3x3 of m. Strides are in bytes; out may be in.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                        size_t count);
// Each point times the upper 3x3 of m plus its translation. Strides are in bytes; out may be in.
void TransformPointsAffine(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                           size_t count);
