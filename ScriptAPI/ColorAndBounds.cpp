// The colour and box value types: plain 32-bit float arithmetic in the order the operations
// name it, entirely on the script side.
#include <cmath>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

constexpr const char* kValueTypeAssembly = "KolviEngine.dll";

KV_STRUCT(Color, "KolviEngine", "Color", kValueTypeAssembly)
{
    KV_F(r);
    KV_F(g);
    KV_F(b);
    KV_F(a);
}

KV_STRUCT(Color32, "KolviEngine", "Color32", kValueTypeAssembly)
{
    KV_F(r);
    KV_F(g);
    KV_F(b);
    KV_F(a);
}

// The two vectors are stored as they are; their own script type belongs to the math classes.
KV_STRUCT(Bounds, "KolviEngine", "Bounds", kValueTypeAssembly) {}

namespace {

// The largest float below 1e-10: the bound of the approximate comparisons.
constexpr float kApproximateEqualityBound = 9.99999944e-11f;

// Not a number gives 0.
float ClampToUnit(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The runtime's float equality: a value that is not a number equals another one.
bool RuntimeFloatEquals(float first, float second)
{
    return first == second || (std::isnan(first) && std::isnan(second));
}

Vector3 Scaled(const Vector3& v, float factor)
{
    return Vector3{v.x * factor, v.y * factor, v.z * factor};
}
Vector3 Sum(const Vector3& first, const Vector3& second)
{
    return Vector3{first.x + second.x, first.y + second.y, first.z + second.z};
}
Vector3 Difference(const Vector3& first, const Vector3& second)
{
    return Vector3{first.x - second.x, first.y - second.y, first.z - second.z};
}
Vector3 ComponentMin(const Vector3& first, const Vector3& second)
{
    return Vector3{std::fmin(first.x, second.x), std::fmin(first.y, second.y), std::fmin(first.z, second.z)};
}
Vector3 ComponentMax(const Vector3& first, const Vector3& second)
{
    return Vector3{std::fmax(first.x, second.x), std::fmax(first.y, second.y), std::fmax(first.z, second.z)};
}
bool ApproximatelyEqual(const Vector3& first, const Vector3& second)
{
    const Vector3 d = Difference(first, second);
    return d.x * d.x + d.y * d.y + d.z * d.z < kApproximateEqualityBound;
}
bool ExactlyEqual(const Vector3& first, const Vector3& second)
{
    return RuntimeFloatEquals(first.x, second.x) && RuntimeFloatEquals(first.y, second.y) &&
           RuntimeFloatEquals(first.z, second.z);
}

template <class T>
const T* BoxedValueOf(sr::Object* object)
{
    if (!object || object->GetClass() != &T::Class())
        return nullptr;
    return static_cast<const T*>(sr::UnboxValue(object));
}

} // namespace

float Color::get_grayscale() const
{
    return (r * 0.299f + g * 0.587f) + b * 0.114f;
}

float Color::MaxChannel() const
{
    return std::fmax(std::fmax(r, g), b);
}

Color Color::Lerp(const Color& from, const Color& to, float t)
{
    t = ClampToUnit(t);
    return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                 from.a + (to.a - from.a) * t);
}

Vector4 Color::ToVector4() const
{
    return Vector4{r, g, b, a};
}

bool Color::operator==(const Color& other) const
{
    const Color d = *this - other;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < kApproximateEqualityBound;
}

bool Color::Equals(sr::Object* other) const
{
    const Color* theirs = BoxedValueOf<Color>(other);
    return theirs && RuntimeFloatEquals(r, theirs->r) && RuntimeFloatEquals(g, theirs->g) &&
           RuntimeFloatEquals(b, theirs->b) && RuntimeFloatEquals(a, theirs->a);
}

Color32 Color32::FromColor(const Color& color)
{
    auto channel = [](float value) { return uint8_t(int32_t(ClampToUnit(value) * 255.0f)); };
    return Color32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

Color Color32::ToColor() const
{
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}

Bounds::Bounds(const Vector3& center, const Vector3& size) : m_Center(center), m_Extents(Scaled(size, 0.5f)) {}

Vector3 Bounds::get_size() const
{
    return Scaled(m_Extents, 2.0f);
}

void Bounds::set_size(const Vector3& size)
{
    m_Extents = Scaled(size, 0.5f);
}

Vector3 Bounds::get_min() const
{
    return Difference(m_Center, m_Extents);
}

Vector3 Bounds::get_max() const
{
    return Sum(m_Center, m_Extents);
}

void Bounds::SetFromMinMax(const Vector3& min, const Vector3& max)
{
    m_Extents = Scaled(Difference(max, min), 0.5f);
    m_Center = Sum(min, m_Extents);
}

void Bounds::GrowToInclude(const Vector3& point)
{
    SetFromMinMax(ComponentMin(get_min(), point), ComponentMax(get_max(), point));
}

bool Bounds::operator==(const Bounds& other) const
{
    return ApproximatelyEqual(m_Center, other.m_Center) && ApproximatelyEqual(m_Extents, other.m_Extents);
}

bool Bounds::Equals(sr::Object* other) const
{
    const Bounds* theirs = BoxedValueOf<Bounds>(other);
    return theirs && ExactlyEqual(m_Center, theirs->m_Center) && ExactlyEqual(m_Extents, theirs->m_Extents);
}

} // namespace KolviEngine
