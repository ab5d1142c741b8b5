// The colour and box value types: plain 32-bit float arithmetic in the order the operations
// name it, on the script side except the colour-space curves, which the engine computes.
//
// Value types Color (four floats; == approximate, Equals exact with not-a-number equal to itself),
// Color32 (from a colour: clamped, times 255, truncated; not a number gives 0) and Bounds (center
// and extents; growth through SetFromMinMax) in ColorAndBounds.cpp, on Vector3's and Vector4's own
// arithmetic, comparisons and hashes; the colour-space conversions ask the engine's Mathf curves
// for red, green and blue and keep alpha. Text forms: "(r 1, g 0.5, b 0.25, a 0)" for both colour
// types, "center (1, 2, 3), extents (1, 2, 0.5)" for a box. Math/ValueSupport.h holds what the
// value types' Equals and hashes share (the class library's float equality and hash, the boxed
// value of exactly a type).
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Math/ValueSupport.h"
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

// The two vectors are stored as they are.
KV_STRUCT(Bounds, "KolviEngine", "Bounds", kValueTypeAssembly) {}

namespace {

// Not a number gives 0.
float ClampToUnit(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// One text form for both colour types: the four channels as they box.
constexpr char16_t kChannelsFormat[] = u"(r {0}, g {1}, b {2}, a {3})";

} // namespace

float Color::get_grayscale() const
{
    return (r * 0.299f + g * 0.587f) + b * 0.114f;
}

float Color::MaxChannel() const
{
    return Mathf::Max(Mathf::Max(r, g), b);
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

Color Color::ToLinearSpace() const
{
    return Color(Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a);
}

Color Color::ToGammaSpace() const
{
    return Color(Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a);
}

bool Color::operator==(const Color& other) const
{
    return ToVector4() == other.ToVector4();
}

bool Color::Equals(sr::Object* other) const
{
    const Color* theirs = BoxedValueOf<Color>(other);
    return theirs && ToVector4().Equals(theirs->ToVector4());
}

int32_t Color::GetHashCode() const
{
    return ToVector4().GetHashCode();
}

sr::Ref<sr::String> Color::ToString() const
{
    return sr::Format(kChannelsFormat, r, g, b, a);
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

sr::Ref<sr::String> Color32::ToString() const
{
    return sr::Format(kChannelsFormat, r, g, b, a);
}

Bounds::Bounds(const Vector3& center, const Vector3& size) : m_Center(center), m_Extents(size * 0.5f) {}

Vector3 Bounds::get_size() const
{
    return m_Extents * 2.0f;
}

void Bounds::set_size(const Vector3& size)
{
    m_Extents = size * 0.5f;
}

Vector3 Bounds::get_min() const
{
    return m_Center - m_Extents;
}

Vector3 Bounds::get_max() const
{
    return m_Center + m_Extents;
}

void Bounds::SetFromMinMax(const Vector3& min, const Vector3& max)
{
    m_Extents = (max - min) * 0.5f;
    m_Center = min + m_Extents;
}

void Bounds::GrowToInclude(const Vector3& point)
{
    SetFromMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
}

bool Bounds::operator==(const Bounds& other) const
{
    return m_Center == other.m_Center && m_Extents == other.m_Extents;
}

bool Bounds::Equals(sr::Object* other) const
{
    const Bounds* theirs = BoxedValueOf<Bounds>(other);
    return theirs && m_Center.Equals(theirs->m_Center) && m_Extents.Equals(theirs->m_Extents);
}

int32_t Bounds::GetHashCode() const
{
    return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2);
}

sr::Ref<sr::String> Bounds::ToString() const
{
    return sr::Format(u"center {0}, extents {1}", m_Center.ToString(), m_Extents.ToString());
}

} // namespace KolviEngine
