#include "Runtime/Core/Math/Rotation.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// The axes of each order (0 = x, 1 = y, 2 = z) in the sequence they are applied.
struct OrderAxes
{
    int first;
    int middle;
    int last;
};

constexpr OrderAxes kOrderAxes[kRotationOrderCount] = {
    {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0},
};

// Orders whose axes are a cyclic permutation of x, y, z; the others mirror every sign.
constexpr bool IsCyclicOrder(RotationOrder order)
{
    return order == kRotationOrderXYZ || order == kRotationOrderYZX || order == kRotationOrderZXY;
}

bool IsValidOrder(RotationOrder order)
{
    if (order >= 0 && order < kRotationOrderCount)
        return true;
    KV_LOG_ERROR(FormatString("Invalid rotation order %d.", int(order)));
    return false;
}

constexpr float kPoleTerm = 0.499999f;
constexpr float kWrapBelow = -0.0001f;
constexpr float kWrapAbove = 6.2830853f;

float WrapAngle(float angle)
{
    if (angle < kWrapBelow)
        return angle + k2PI;
    if (angle > kWrapAbove)
        return angle - k2PI;
    return angle;
}
} // namespace

void EulerToMatrix(const Vector3f& radians, Matrix3x3f& m)
{
    float cx = Cos(radians.x), sx = Sin(radians.x);
    float cy = Cos(radians.y), sy = Sin(radians.y);
    float cz = Cos(radians.z), sz = Sin(radians.z);
    m.Get(0, 0) = cy * cz + sx * sy * sz;
    m.Get(0, 1) = cz * sx * sy - cy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 0) = cx * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(1, 2) = -sx;
    m.Get(2, 0) = -cz * sy + cy * sx * sz;
    m.Get(2, 1) = cy * cz * sx + sy * sz;
    m.Get(2, 2) = cx * cy;
}

Quaternionf EulerToQuaternion(const Vector3f& radians, RotationOrder order)
{
    if (!IsValidOrder(order))
        return Quaternionf::identity;
    Quaternionf axisRotations[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        float halfAngle = radians[axis] * 0.5f;
        float components[3] = {0.0f, 0.0f, 0.0f};
        components[axis] = Sin(halfAngle);
        axisRotations[axis] = Quaternionf(components[0], components[1], components[2], Cos(halfAngle));
    }
    const OrderAxes& axes = kOrderAxes[order];
    return MultiplyQuaternions3(axisRotations[axes.last], axisRotations[axes.middle], axisRotations[axes.first]);
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    if (!IsValidOrder(order))
        return Vector3f::zero;
    // With the rotation R = R_last R_middle R_first, the element of R at (last, first) is the
    // sine of the middle angle (negated for cyclic orders) and the rest are arctangents of the
    // rows and columns beside it. That element is twice a quaternion term such as x z - y w,
    // exactly, so halving it gives the pole term without rounding.
    Matrix3x3f r;
    QuaternionToMatrix(q, r);
    const OrderAxes& axes = kOrderAxes[order];
    const int i = axes.first, j = axes.middle, k = axes.last;
    const float sign = IsCyclicOrder(order) ? 1.0f : -1.0f;

    float poleTerm = 0.5f * r.Get(k, i);
    float angles[3];
    angles[j] = ClampedAsin(1.0f, -sign * 2.0f * poleTerm);
    if (Abs(poleTerm) < kPoleTerm)
    {
        angles[i] = Atan2(sign * r.Get(k, j), r.Get(k, k));
        angles[k] = Atan2(sign * r.Get(j, i), r.Get(i, i));
    }
    else
    {
        // Gimbal lock: the first and last axes coincide, so the last angle takes both.
        angles[i] = 0.0f;
        angles[k] = Atan2(-sign * r.Get(i, j), r.Get(j, j));
    }
    return Vector3f(WrapAngle(angles[0]), WrapAngle(angles[1]), WrapAngle(angles[2]));
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    constexpr float kMinLength = 1e-5f;
    constexpr float kOrthonormalTolerance = 1e-6f;
    float forwardLength = Magnitude(forward);
    if (forwardLength < kMinLength)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f z = forward / forwardLength;
    Vector3f x = Cross(up, z);
    float rightLength = Magnitude(x);
    if (rightLength < kMinLength)
    {
        out.SetIdentity();
        return false;
    }
    x /= rightLength;
    Vector3f y = Cross(z, x);
    if (Abs(SqrMagnitude(y) - 1.0f) > kOrthonormalTolerance)
        return false;
    out.SetColumns(x, y, z);
    return true;
}

bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    constexpr float kParallel = 0.999999f;
    float e = Dot(from, to);
    if (e > kParallel)
    {
        out.SetIdentity();
        return;
    }
    if (e < -kParallel)
    {
        // Opposite vectors: half a turn about any axis perpendicular to from, 2 u u^T - I.
        Vector3f axis = Cross(from, Vector3f::xAxis);
        if (SqrMagnitude(axis) < 1e-6f)
            axis = Cross(from, Vector3f::yAxis);
        axis = Normalize(axis);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                out.Get(row, column) = 2.0f * axis[row] * axis[column] - (row == column ? 1.0f : 0.0f);
        return;
    }
    // e I + h v v^T + [v]x with v = from x to: the axis-angle matrix with cos = e, sin = |v|.
    Vector3f v = Cross(from, to);
    float h = (1.0f - e) / Dot(v, v);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) = h * v[row] * v[column] + (row == column ? e : 0.0f);
    out.Get(0, 1) -= v.z;
    out.Get(0, 2) += v.y;
    out.Get(1, 0) += v.z;
    out.Get(1, 2) -= v.x;
    out.Get(2, 0) -= v.y;
    out.Get(2, 1) += v.x;
}
