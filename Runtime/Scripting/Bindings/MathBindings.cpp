// The engine side of the script math the value types do not compute themselves: rotations,
// matrix inverses and compositions, the colour-space curves and noise. Every input arrives by
// address and is copied before the result is written, so a result may alias an input.
#include <cmath>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace {

// Converts script vectors, quaternions and matrices to engine types, runs the engine's math on
// them and writes the answer through the out pointer; the Mathf calls pass plain floats. Nothing
// is stored between calls. Degenerate input gets a fixed answer: a zero axis or viewing vector
// gives the identity rotation, a singular matrix the zero matrix.
Matrix4x4f ToMatrix4x4f(const KolviEngine::Matrix4x4& m)
{
    Matrix4x4f out;
    // Copied index by index, so both types have to keep their elements in the same order.
    for (int i = 0; i < 16; ++i)
        out[i] = m.m[i];
    return out;
}

KolviEngine::Matrix4x4 ToScriptMatrix(const Matrix4x4f& m)
{
    KolviEngine::Matrix4x4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = m[i];
    return out;
}

} // namespace

void ICALL_Quaternion_INTERNAL_CALL_AngleAxis(float degrees, KolviEngine::Vector3* axis, KolviEngine::Quaternion* out)
{
    Vector3f a = ToVector3f(*axis);
    float length = Magnitude(a);
    // Keeps the division below away from a zero or nearly zero length.
    if (length > 0.000001f)
    {
        // A quaternion holds half the angle: 90 degrees is a quarter turn, so half is 0.25 * 2 *
        // pi * 0.5, or pi / 4.
        float half = degrees / 360.0f * 2.0f * kPI * 0.5f;
        // Dividing by the length normalises the axis in the same step. For 180 degrees about (0,
        // 2, 0) the sine is 1 and scale is 0.5, which gives y = 1.
        float scale = std::sin(half) / length;
        *out = KolviEngine::Quaternion{a.x * scale, a.y * scale, a.z * scale, std::cos(half)};
    }
    else
        *out = ToScriptQuaternion(Quaternionf::identity);
}

void ICALL_Quaternion_INTERNAL_CALL_LookRotation(KolviEngine::Vector3* forward, KolviEngine::Vector3* up,
                                                 KolviEngine::Quaternion* out)
{
    Vector3f f = ToVector3f(*forward);
    Quaternionf result = Quaternionf::identity;
    // This fails when forward and up define no plane, as when they are parallel.
    if (!LookRotation(f, ToVector3f(*up), result))
    {
        float length = Magnitude(f);
        // A usable forward still gets a rotation, the one that turns the z axis onto it, with up
        // ignored. A shorter vector has no direction; it is logged and result stays the identity.
        if (length > 0.00001f)
        {
            Matrix3x3f turn;
            FromToRotation(Vector3f::zAxis, f / length, turn);
            MatrixToQuaternion(turn, result);
        }
        else
            LogMessage("Look rotation viewing vector is zero", 0, __FILE__, __LINE__, kLogModeInfo);
    }
    *out = ToScriptQuaternion(result);
}

void ICALL_Quaternion_INTERNAL_CALL_Slerp(KolviEngine::Quaternion* from, KolviEngine::Quaternion* to, float t,
                                          KolviEngine::Quaternion* out)
{
    // A fraction of -3 acts as 0 and 7 as 1.
    float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *out = ToScriptQuaternion(SlerpQuaternion(ToQuaternionf(*from), ToQuaternionf(*to), clamped));
}

// The conjugate is the inverse only for a unit quaternion; other lengths are not divided out.
void ICALL_Quaternion_INTERNAL_CALL_Inverse(KolviEngine::Quaternion* rotation, KolviEngine::Quaternion* out)
{
    *out = ToScriptQuaternion(Conjugate(ToQuaternionf(*rotation)));
}

void ICALL_Quaternion_INTERNAL_CALL_Internal_ToEulerRad(KolviEngine::Quaternion* rotation, KolviEngine::Vector3* out)
{
    // Normalising first makes the angles independent of the quaternion's length, and a zero
    // quaternion reads as the identity.
    Quaternionf unit = NormalizeSafe(ToQuaternionf(*rotation));
    *out = ToScriptVector3(QuaternionToEuler(unit, kRotationOrderDefault));
}

void ICALL_Quaternion_INTERNAL_CALL_Internal_FromEulerRad(KolviEngine::Vector3* radians, KolviEngine::Quaternion* out)
{
    *out = ToScriptQuaternion(EulerToQuaternion(ToVector3f(*radians), kRotationOrderDefault));
}

void ICALL_Matrix4x4_INTERNAL_CALL_Inverse(KolviEngine::Matrix4x4* matrix, KolviEngine::Matrix4x4* out)
{
    Matrix4x4f inverse;
    InvertMatrix4x4(ToMatrix4x4f(*matrix), inverse); // a singular matrix leaves the zero matrix
    *out = ToScriptMatrix(inverse);
}

void ICALL_Matrix4x4_INTERNAL_CALL_TRS(KolviEngine::Vector3* position, KolviEngine::Quaternion* rotation,
                                       KolviEngine::Vector3* scale, KolviEngine::Matrix4x4* out)
{
    Matrix4x4f trs;
    trs.SetTRS(ToVector3f(*position), ToQuaternionf(*rotation), ToVector3f(*scale));
    *out = ToScriptMatrix(trs);
}

float ICALL_Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float ICALL_Mathf_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

float ICALL_Mathf_PerlinNoise(float x, float y)
{
    // The result can leave the range 0 to 1 slightly, so callers that need that range must clamp.
    return PerlinNoise::NoiseNormalized(x, y);
}
