// The out-of-line members of the math value types: indexers, text forms, hashes, the members that
// ask the engine, and the longer closed-form operations.
#include <cmath>
#include <limits>
#include <type_traits>

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Geometry.h"
#include "ScriptAPI/Math/ValueSupport.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

namespace {

// Being noreturn, it lets ComponentAt treat the lines after its range test as reached with a valid
// index only.
[[noreturn]] void ThrowIndexOutOfRange(const char* message)
{
    sr::Throw<sr::IndexOutOfRangeException>(message);
}

// Component `index` of a vector whose floats follow x without gaps.
template <class V>
auto& ComponentAt(V& vector, int32_t index, const char* outOfRangeMessage)
{
    using Component = std::conditional_t<std::is_const_v<V>, const float, float>;
    // The range is taken from the type's size, so Vector3 with 12 bytes has 12 / 4 = 3 components.
    // The asserts refuse a type whose size is no whole number of floats or whose layout is not
    // standard, where indexing from the first field would not work.
    static_assert(sizeof(V) % sizeof(float) == 0 && std::is_standard_layout_v<V>);
    if (index < 0 || index >= int32_t(sizeof(V) / sizeof(float)))
        ThrowIndexOutOfRange(outOfRangeMessage);
    return reinterpret_cast<Component*>(&vector)[index];
}

// These texts spell out the ranges that ComponentAt derives from the size, so a change to a type's
// fields needs a change here too.
constexpr char kVector2IndexMessage[] = "Vector2 has the indices 0 and 1 only";
constexpr char kVector3IndexMessage[] = "Vector3 has the indices 0 to 2 only";
constexpr char kVector4IndexMessage[] = "Vector4 has the indices 0 to 3 only";
constexpr char kQuaternionIndexMessage[] = "Quaternion has the indices 0 to 3 only";

// Vectors this short or shorter normalise to zero, which avoids dividing by zero or magnifying
// rounding noise.
constexpr float kNormalizeThreshold = 9.99999975e-06f;
constexpr char16_t kFourValueFormat[] = u"({0}, {1}, {2}, {3})";

} // namespace

float Vector2::get_Item(int32_t index) const
{
    return ComponentAt(*this, index, kVector2IndexMessage);
}

void Vector2::set_Item(int32_t index, float value)
{
    ComponentAt(*this, index, kVector2IndexMessage) = value;
}

Vector2 Vector2::get_normalized() const
{
    const float length = get_magnitude();
    // A length that is not a number also fails this comparison and gives the zero vector.
    return length > kNormalizeThreshold ? *this / length : get_zero();
}

float Vector2::Distance(const Vector2& a, const Vector2& b)
{
    return (a - b).get_magnitude();
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t)
{
    // Holds the result between a and b: from 0 to 10, a t of 1.5 gives 10 and not 15.
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Vector2::Angle(const Vector2& from, const Vector2& to)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
    // hence the clamp. The result is unsigned, 0 to 180 degrees. A zero vector stays zero when
    // normalised, so its dot product is 0 and the angle comes out as 90.
    return std::acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f)) * 57.29578f;
}

Vector2 Vector2::FromVector3(const Vector3& v)
{
    return {v.x, v.y};
}

Vector3 Vector2::ToVector3() const
{
    return {x, y, 0};
}

bool Vector2::Equals(const Vector2& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y);
}

int32_t Vector2::GetHashCode() const
{
    // The shift makes the order of the components count; a plain exclusive or would give (1, 2)
    // and (2, 1) the same hash and every vector with equal components 0.
    return FloatHash(x) ^ (FloatHash(y) << 2);
}

sr::Ref<sr::String> Vector2::ToString() const
{
    return sr::Format(u"({0}, {1})", x, y);
}

float Vector3::get_Item(int32_t index) const
{
    return ComponentAt(*this, index, kVector3IndexMessage);
}

void Vector3::set_Item(int32_t index, float value)
{
    ComponentAt(*this, index, kVector3IndexMessage) = value;
}

Vector3 Vector3::Normalize(const Vector3& v)
{
    const float length = v.get_magnitude();
    return length > kNormalizeThreshold ? v / length : get_zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).get_magnitude();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t)
{
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    const Vector3 delta = target - current;
    const float length = delta.get_magnitude();
    // Returning the target itself makes the last step land exactly: with a step of 3 towards 10, 0
    // goes to 3, but 8 goes to 10. The zero test matters for a negative step, where the first
    // comparison fails at the target and the division would be 0 / 0.
    if (length <= maxDistanceDelta || length == 0.0f)
        return target;
    return current + delta / length * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength)
{
    // Comparing squares spares a square root for vectors within the limit. An infinite limit
    // squares to infinity, which no length exceeds, so the vector comes back unchanged; SmoothDamp
    // without a speed limit relies on this.
    if (v.get_sqrMagnitude() > maxLength * maxLength)
        return v.get_normalized() * maxLength;
    return v;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal)
{
    const float squared = Dot(onNormal, onNormal);
    if (squared < Mathf::Epsilon)
        return get_zero();
    // Dividing by the squared length means `onNormal` need not have unit length: (3, 4, 0) on (2,
    // 0, 0) gives 2 * 6 / 4 = 3, so (3, 0, 0).
    return onNormal * Dot(v, onNormal) / squared;
}

// Moves like a critically damped spring towards the target. `currentVelocity` carries the motion
// from call to call, so the caller must keep one per value and pass the same one each time.
Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    // The lower bound keeps the division below finite for a zero or negative time.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 savedTarget = target;
    // The speed limit works by shortening the distance and moving the target to match. From 0 to
    // 10 with maxSpeed 2 and smoothTime 1, the change of -10 becomes -2 and the working target 2;
    // the real one is kept in savedTarget for the overshoot test.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    // Must be computed before the velocity is overwritten, as both the new velocity and the output
    // build on the old one.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * k;
    Vector3 output = target + (change + temp) * k;
    // Positive when the output lies beyond the real target as seen from the start, such as 10.2 on
    // the way from 0 to 10. It then stops on the target with no velocity left, so it does not
    // swing back.
    if (Dot(savedTarget - current, output - savedTarget) > 0.0f)
    {
        output = savedTarget;
        currentVelocity = get_zero();
    }
    return output;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity,
                      InternalCalls::Time_get_deltaTime());
}

bool Vector3::Equals(const Vector3& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z);
}

int32_t Vector3::GetHashCode() const
{
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2);
}

sr::Ref<sr::String> Vector3::ToString() const
{
    return sr::Format(u"({0}, {1}, {2})", x, y, z);
}

float Vector4::get_Item(int32_t index) const
{
    return ComponentAt(*this, index, kVector4IndexMessage);
}

void Vector4::set_Item(int32_t index, float value)
{
    ComponentAt(*this, index, kVector4IndexMessage) = value;
}

bool Vector4::Equals(const Vector4& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z) && SameFloat(w, other.w);
}

int32_t Vector4::GetHashCode() const
{
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

sr::Ref<sr::String> Vector4::ToString() const
{
    return sr::Format(kFourValueFormat, x, y, z, w);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    // q and -q are the same rotation, so the sign of the dot product is dropped; the minimum keeps
    // rounding from taking acos past 1. The dot product gives the cosine of half the angle, hence
    // the factor 2.
    return std::acos(Mathf::Min(std::fabs(Dot(a, b)), 1.0f)) * 2.0f * 57.2957802f;
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis)
{
    // The engine call takes its arguments by address, so it is given a local copy; the other
    // quaternion and matrix calls below do likewise.
    Vector3 axisCopy = axis;
    return sr::CallWithResult<InternalCalls::Quaternion_INTERNAL_CALL_AngleAxis>(degrees, &axisCopy);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards)
{
    Vector3 forwardCopy = forward, upwardsCopy = upwards;
    return sr::CallWithResult<InternalCalls::Quaternion_INTERNAL_CALL_LookRotation>(&forwardCopy, &upwardsCopy);
}

Quaternion Quaternion::LookRotation(const Vector3& forward)
{
    return LookRotation(forward, Vector3::get_up());
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion aCopy = a, bCopy = b;
    return sr::CallWithResult<InternalCalls::Quaternion_INTERNAL_CALL_Slerp>(&aCopy, &bCopy, t);
}

Quaternion Quaternion::Inverse(const Quaternion& rotation)
{
    Quaternion copy = rotation;
    return sr::CallWithResult<InternalCalls::Quaternion_INTERNAL_CALL_Inverse>(&copy);
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Euler(Vector3(x, y, z));
}

Quaternion Quaternion::Euler(const Vector3& degrees)
{
    // The engine side works in radians, so degrees are converted here and converted back in
    // get_eulerAngles.
    Vector3 radians = degrees * Mathf::Deg2Rad;
    return sr::CallWithResult<InternalCalls::Quaternion_INTERNAL_CALL_Internal_FromEulerRad>(&radians);
}

Vector3 Quaternion::get_eulerAngles() const
{
    Quaternion copy = *this;
    return sr::CallWithResult<InternalCalls::Quaternion_INTERNAL_CALL_Internal_ToEulerRad>(&copy) * Mathf::Rad2Deg;
}

float Quaternion::get_Item(int32_t index) const
{
    return ComponentAt(*this, index, kQuaternionIndexMessage);
}

void Quaternion::set_Item(int32_t index, float value)
{
    ComponentAt(*this, index, kQuaternionIndexMessage) = value;
}

bool Quaternion::Equals(const Quaternion& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z) && SameFloat(w, other.w);
}

int32_t Quaternion::GetHashCode() const
{
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

sr::Ref<sr::String> Quaternion::ToString() const
{
    return sr::Format(kFourValueFormat, x, y, z, w);
}

float Matrix4x4::get_Item(int32_t index) const
{
    if (index < 0 || index >= 16)
        ThrowIndexOutOfRange("Matrix4x4 has the indices 0 to 15 only");
    // Storage runs column by column, the element at row r and column c being m[r + c * 4], so 12
    // to 14 hold the translation.
    return m[index];
}

Vector4 Matrix4x4::GetColumn(int32_t column) const
{
    // Going through get_Item brings its range check along: column 4 asks for index 16 and raises.
    return {get_Item(column * 4), get_Item(column * 4 + 1), get_Item(column * 4 + 2), get_Item(column * 4 + 3)};
}

// Leaves out the bottom row and does not divide by w, so it suits matrices whose bottom row is 0,
// 0, 0, 1. With a pure translation of (5, 0, 0), the point (1, 2, 3) becomes (6, 2, 3).
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& matrix)
{
    Matrix4x4 copy = matrix;
    return sr::CallWithResult<InternalCalls::Matrix4x4_INTERNAL_CALL_Inverse>(&copy);
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    Vector3 positionCopy = position, scaleCopy = scale;
    Quaternion rotationCopy = rotation;
    return sr::CallWithResult<InternalCalls::Matrix4x4_INTERNAL_CALL_TRS>(&positionCopy, &rotationCopy, &scaleCopy);
}

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    Matrix4x4 product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            product.m[row + column * 4] = lhs.m[row] * rhs.m[column * 4] + lhs.m[row + 4] * rhs.m[column * 4 + 1] +
                                          lhs.m[row + 8] * rhs.m[column * 4 + 2] +
                                          lhs.m[row + 12] * rhs.m[column * 4 + 3];
    return product;
}

bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int32_t column = 0; column < 4; ++column)
        if (!GetColumn(column).Equals(other.GetColumn(column)))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode() const
{
    return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
           (GetColumn(3).GetHashCode() >> 1);
}

sr::Ref<sr::String> Matrix4x4::ToString() const
{
    // The arguments step by 4 because the text shows rows while storage holds columns; the
    // translation thus ends the first three lines.
    return sr::Format(u"{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n",
                      m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14], m[3], m[7], m[11],
                      m[15]);
}

Vector2 Rect::get_position() const
{
    return {x, y};
}

Vector2 Rect::get_size() const
{
    return {width, height};
}

Vector2 Rect::get_center() const
{
    return {x + width * 0.5f, y + height * 0.5f};
}

Vector2 Rect::get_min() const
{
    return {x, y};
}

Vector2 Rect::get_max() const
{
    return {get_xMax(), get_yMax()};
}

bool Rect::Contains(const Vector2& p) const
{
    // The lower edges belong to the rectangle and the upper ones do not, so a point on the border
    // of two adjoining rectangles is in just one. For x 0 and width 10, 0 is inside and 10 is not.
    // A negative width or height contains no point.
    return p.x >= x && p.x < get_xMax() && p.y >= y && p.y < get_yMax();
}

bool Rect::Contains(const Vector3& p) const
{
    return Contains(Vector2(p.x, p.y));
}

bool Rect::Overlaps(const Rect& other) const
{
    // Strict comparisons, so rectangles that only touch, such as 0 to 10 and 10 to 20, do not
    // overlap.
    return other.get_xMax() > x && other.x < get_xMax() && other.get_yMax() > y && other.y < get_yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const
{
    if (!allowInverse)
        return Overlaps(other);
    // Rewrites a negative size as the same area with a positive one: x 10 and width -4 become x 6
    // and width 4. The corner has to move before the sign changes, and the parameter is a copy, so
    // the rectangles themselves stay as they are.
    auto ordered = [](Rect r) {
        if (r.width < 0)
        {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0)
        {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    };
    return ordered(*this).Overlaps(ordered(other));
}

bool Rect::Equals(const Rect& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(width, other.width) &&
           SameFloat(height, other.height);
}

int32_t Rect::GetHashCode() const
{
    // The components enter as x, width, y, height, not in the order Equals compares them; another
    // order would change the hash values.
    return FloatHash(x) ^ (FloatHash(width) << 2) ^ (FloatHash(y) >> 2) ^ (FloatHash(height) >> 1);
}

sr::Ref<sr::String> Rect::ToString() const
{
    return sr::Format(u"(x {0}, y {1}, width {2}, height {3})", x, y, width, height);
}

Ray::Ray(const Vector3& origin, const Vector3& direction)
{
    // Unit length makes distances along the ray true lengths: a direction of (0, 0, 5) still puts
    // GetPoint(3) at z 3 from the origin, not 15. A zero direction stays zero, and every GetPoint
    // then returns the origin.
    const Vector3 unit = direction.get_normalized();
    m_Origin[0] = origin.x;
    m_Origin[1] = origin.y;
    m_Origin[2] = origin.z;
    m_Direction[0] = unit.x;
    m_Direction[1] = unit.y;
    m_Direction[2] = unit.z;
}

Vector3 Ray::get_origin() const
{
    return {m_Origin[0], m_Origin[1], m_Origin[2]};
}

Vector3 Ray::get_direction() const
{
    return {m_Direction[0], m_Direction[1], m_Direction[2]};
}

Vector3 Ray::GetPoint(float distance) const
{
    return get_origin() + get_direction() * distance;
}

sr::Ref<sr::String> Ray::ToString() const
{
    return sr::Format(u"origin {0}, direction {1}", get_origin().ToString(), get_direction().ToString());
}

int32_t LayerMask::NameToLayer(sr::String* layerName)
{
    return InternalCalls::LayerMask_NameToLayer(layerName);
}

// The same spring as Vector3::SmoothDamp on one number, with the limit applied by two comparisons.
// An infinite maxSpeed makes maxChange infinite, so neither of them cuts a finite change.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    if (smoothTime < 0.0001f)
        smoothTime = 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    float change = current - target;
    if (change > maxChange)
        change = maxChange;
    if (change < -maxChange)
        change = -maxChange;
    const float savedTarget = target;
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    float output = target + (change + temp) * k;
    // Both sides agree when the output has passed the target: rising from 0 to 10, 10.2 gives true
    // and true, while 4 gives true and false. Falling from 10 to 0, -0.1 gives false and false.
    // Resting on the target also agrees and clears the velocity.
    if ((savedTarget - current > 0.0f) == (output > savedTarget))
    {
        output = savedTarget;
        currentVelocity = 0.0f;
    }
    else
        currentVelocity = (currentVelocity - omega * temp) * k;
    return output;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, InternalCalls::Time_get_deltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime)
{
    // Aims at the equivalent angle nearest to the current one, so going from 350 to 10 moves 20
    // forward to 370 and not 340 back. The result is not wrapped here and can leave the range 0 to
    // 360.
    return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed,
                      deltaTime);
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity,
                           InternalCalls::Time_get_deltaTime());
}

float Mathf::GammaToLinearSpace(float value)
{
    return InternalCalls::Mathf_GammaToLinearSpace(value);
}

float Mathf::LinearToGammaSpace(float value)
{
    return InternalCalls::Mathf_LinearToGammaSpace(value);
}

float Mathf::PerlinNoise(float x, float y)
{
    return InternalCalls::Mathf_PerlinNoise(x, y);
}

} // namespace KolviEngine
