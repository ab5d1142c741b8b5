/*
 * Forwards debug drawing, the plug-in event, light settings and a gradient's lifetime to the
 * engine's internal calls. Vectors, colours and matrices travel by the address of a local, which
 * is valid only during the call, while plain numbers travel by value. Gradient pairs Init in its
 * constructor with Cleanup in its finaliser.
 */
#include "ScriptAPI/Rendering/RenderingWrappers.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

KV_REFLECT(Gradient, "KolviEngine", "Gradient", kEngineAssembly)
{
    // Private to script reflection, although the C++ member is public.
    KV_F(m_Native).Private();
}

// Every Gizmos call takes its vectors and colours by the address of a copy.
void Gizmos::DrawLine(const Vector3& from, const Vector3& to)
{
    Vector3 start = from, end = to;
    Calls::Gizmos_INTERNAL_CALL_DrawLine(&start, &end);
}

void Gizmos::DrawRay(const Vector3& from, const Vector3& direction)
{
    // The direction is not normalised, so its length is the length of the line: from (1, 2, 3)
    // along (1, 0, 0) ends at (2, 2, 3).
    DrawLine(from, from + direction);
}

void Gizmos::DrawWireSphere(const Vector3& center, float radius)
{
    Vector3 copy = center;
    Calls::Gizmos_INTERNAL_CALL_DrawWireSphere(&copy, radius);
}

void Gizmos::DrawSphere(const Vector3& center, float radius)
{
    Vector3 copy = center;
    Calls::Gizmos_INTERNAL_CALL_DrawSphere(&copy, radius);
}

void Gizmos::DrawWireCube(const Vector3& center, const Vector3& size)
{
    Vector3 centerCopy = center, sizeCopy = size;
    Calls::Gizmos_INTERNAL_CALL_DrawWireCube(&centerCopy, &sizeCopy);
}

void Gizmos::DrawIcon(const Vector3& center, sr::String* name, bool allowScaling)
{
    Vector3 copy = center;
    Calls::Gizmos_INTERNAL_CALL_DrawIcon(&copy, name, allowScaling);
}

void Gizmos::DrawIcon(const Vector3& center, sr::String* name)
{
    DrawIcon(center, name, true);
}

void Gizmos::set_color(const Color& color)
{
    Color copy = color;
    Calls::Gizmos_INTERNAL_set_color(&copy);
}

void Gizmos::set_matrix(const Matrix4x4& matrix)
{
    Matrix4x4 copy = matrix;
    Calls::Gizmos_INTERNAL_set_matrix(&copy);
}

void Gizmos::DrawFrustum(const Vector3& center, float fieldOfView, float maxRange, float minRange, float aspect)
{
    Vector3 copy = center;
    Calls::Gizmos_INTERNAL_CALL_DrawFrustum(&copy, fieldOfView, maxRange, minRange, aspect);
}

void GL::IssuePluginEvent(int32_t eventId)
{
    Calls::GL_IssuePluginEvent(eventId);
}

Color Light::get_color()
{
    // The result slot starts with every channel 0, and the engine writes the light's colour into
    // it.
    Color color{};
    Calls::Light_INTERNAL_get_color(this, &color);
    return color;
}

void Light::set_color(const Color& color)
{
    Color copy = color;
    Calls::Light_INTERNAL_set_color(this, &copy);
}

float Light::get_intensity()
{
    return Calls::Light_get_intensity(this);
}

// Nothing is clamped here, but the engine has a limit: 9 written reads back as 8.
void Light::set_intensity(float intensity)
{
    Calls::Light_set_intensity(this, intensity);
}

float Light::get_shadowStrength()
{
    return Calls::Light_get_shadowStrength(this);
}

void Light::set_shadowStrength(float strength)
{
    Calls::Light_set_shadowStrength(this, strength);
}

void Light::set_shadowBias(float bias)
{
    Calls::Light_set_shadowBias(this, bias);
}

void Light::set_range(float range)
{
    Calls::Light_set_range(this, range);
}

Gradient::Gradient()
{
    Calls::Gradient_Init(this);
}

void Gradient::Finalize()
{
    // The base finaliser is called by its qualified name, so the call is not virtual and cannot
    // come back into this override.
    FinalizeAfter([this] { Calls::Gradient_Cleanup(this); }, [this] { sr::Object::Finalize(); });
}

} // namespace KolviEngine
