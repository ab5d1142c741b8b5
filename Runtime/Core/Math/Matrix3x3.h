#pragma once
// 3x3 float matrix, column-major: the element at row r, column c is m_Data[c * 3 + r].
// A plain standard-layout value of 36 bytes.
#include <type_traits>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9] = {};

    constexpr Matrix3x3f() = default;

    constexpr float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    constexpr float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    constexpr float& operator[](int index) { return m_Data[index]; }
    constexpr float operator[](int index) const { return m_Data[index]; }

    constexpr Vector3f GetColumn(int column) const
    {
        return Vector3f(Get(0, column), Get(1, column), Get(2, column));
    }

    constexpr Matrix3x3f& SetIdentity() { return SetScale(Vector3f::one); }

    constexpr Matrix3x3f& SetScale(const Vector3f& scale)
    {
        *this = Matrix3x3f();
        m_Data[0] = scale.x;
        m_Data[4] = scale.y;
        m_Data[8] = scale.z;
        return *this;
    }

    constexpr Matrix3x3f& SetColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f* columns[3] = {&a, &b, &c};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) = (*columns[column])[row];
        return *this;
    }

    // The upper 3x3 of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);

    constexpr Matrix3x3f& Transpose()
    {
        Matrix3x3f source = *this;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) = source.Get(column, row);
        return *this;
    }

    // In place; a singular matrix becomes all zeros and false is returned.
    bool Invert();
    // The inverse transposed, which transforms normals; false as for Invert.
    bool InvertTranspose();

    constexpr Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    constexpr Matrix3x3f operator*(const Matrix3x3f& b) const
    {
        Matrix3x3f result;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                result.Get(row, column) =
                    Get(row, 0) * b.Get(0, column) + Get(row, 1) * b.Get(1, column) + Get(row, 2) * b.Get(2, column);
        return result;
    }

    static const Matrix3x3f identity;
};

inline constexpr Matrix3x3f Matrix3x3f::identity = Matrix3x3f().SetIdentity();

static_assert(sizeof(Matrix3x3f) == 36 && std::is_standard_layout_v<Matrix3x3f> &&
              std::is_trivially_copyable_v<Matrix3x3f>);

constexpr void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteQuaternionRotation(q, m.m_Data, 3);
}
