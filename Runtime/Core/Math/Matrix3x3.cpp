#include "Runtime/Core/Math/Matrix3x3.h"

#include "Runtime/Core/Math/Matrix4x4.h"

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    return SetColumns(m.GetAxisX(), m.GetAxisY(), m.GetAxisZ());
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f extended;
    extended.SetFromMatrix3x3(*this);
    bool invertible = InvertMatrix4x4(extended, extended);
    FromMatrix4x4(extended);
    return invertible;
}

bool Matrix3x3f::InvertTranspose()
{
    bool invertible = Invert();
    Transpose();
    return invertible;
}
