/*
 * Keeps a light's settings in range and derives from them the values used for drawing. Validate
 * limits the settings, SetTransform stores the placement, and Precalc then computes the linear
 * colour and the spot terms and has ComputeRenderData fill the vertex light record. Nothing is
 * recomputed on its own, so Precalc has to run again after a setting or the placement changes.
 */
#include "Runtime/Camera/Shadows/SharedLightData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/Texture.h"

// The base is built afresh, so the copy does not take over the source's shared-object state.
// Members not listed, such as m_CommandBuffers, start at their defaults; a new setting must be
// added here to be copied.
SharedLightData::SharedLightData(const SharedLightData& other)
    : ThreadSharedObject(), m_OwnerInstanceID(other.m_OwnerInstanceID), m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask), m_Type(other.m_Type), m_Intensity(other.m_Intensity),
      m_Range(other.m_Range), m_SpotAngle(other.m_SpotAngle), m_CookieSize(other.m_CookieSize),
      m_SpotCotangent(other.m_SpotCotangent), m_SpotInverseCosine(other.m_SpotInverseCosine),
      m_RenderMode(other.m_RenderMode), m_Lightmapping(other.m_Lightmapping), m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo), m_ActuallyLightmapped(other.m_ActuallyLightmapped), m_Flare(other.m_Flare),
      m_Cookie(other.m_Cookie), m_Shadows(other.m_Shadows), m_VertexLight(other.m_VertexLight),
      m_LinearColor(other.m_LinearColor), m_LocalToWorld(other.m_LocalToWorld), m_WorldToLocal(other.m_WorldToLocal)
{
}

void SharedLightData::Reset()
{
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // The cotangent and inverse cosine of 15 degrees, half the default angle, as Precalc would
    // compute them. They must change together with m_SpotAngle.
    m_SpotCotangent = 3.7320508f;
    m_SpotInverseCosine = 1.0352762f;
    m_RenderMode = 0;
    m_Lightmapping = 4;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_Shadows = ShadowSettings();
    m_LinearColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// Silently moves out-of-range settings to the nearest allowed value; the derived values are left
// as they were until Precalc.
void SharedLightData::Validate()
{
    // An empty reference, or one that finds no texture, skips the cookie checks and stays as it
    // is.
    if (const Texture* cookie = PPtr<Texture>(m_Cookie).Dereference())
    {
        // Point lights project cube cookies, the others flat ones; exactly the cube class counts.
        const bool isCube = cookie->GetClassID() == kClassID_Cubemap;
        // Drops the cookie when exactly one side holds: a flat texture on a point light, or a cube
        // on another type.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = 0;
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            KV_LOG_ERROR_OBJECT("Spotlight cookies must be square (width and height must be equal)", m_OwnerInstanceID);
            m_Cookie = 0;
        }
    }
    // Relies on the spot type being the lowest light type value and the area type the highest.
    m_Type = std::clamp(m_Type, int32_t(kLightSpot), int32_t(kLightArea));
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    // Done before the near plane below, whose lower bound is taken from the range and so cannot be
    // negative.
    m_Range = std::max(m_Range, 0.0f);
    // Precalc divides by the sine and the cosine of half this angle, so the limits also decide how
    // large the spot terms can grow.
    m_SpotAngle = std::clamp(m_SpotAngle, kMinSpotAngle, kMaxSpotAngle);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower bound wins when it lies above the upper one.
    const float nearPlaneLow = std::min(m_Range * 0.01f, 0.1f);
    m_Shadows.m_NearPlane = std::max(std::min(m_Shadows.m_NearPlane, 10.0f), nearPlaneLow);
}

void SharedLightData::Precalc()
{
    // Tests the object and not the stored id, so an id that finds nothing counts as no cookie.
    m_HasCookie = PPtr<Object>(m_Cookie).Dereference() != nullptr;
    // Intensity is multiplied in before the conversion, which is not linear, so the order affects
    // the result. Alpha is scaled but not converted.
    m_LinearColor = ColorRGBAf(GammaToLinearSpace(m_Color.r * m_Intensity), GammaToLinearSpace(m_Color.g * m_Intensity),
                               GammaToLinearSpace(m_Color.b * m_Intensity), m_Color.a * m_Intensity);
    // Half the cone in radians: 30 degrees gives 15, or 0.2618, and from it a cotangent of 3.732
    // and an inverse cosine of 1.035.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_SpotCotangent = std::cos(halfAngle) / std::sin(halfAngle);
    m_SpotInverseCosine = 1.0f / std::cos(halfAngle);
    ComputeRenderData();
}

void SharedLightData::ComputeRenderData()
{
    float* values = m_VertexLight.values;
    // Writes four slots in a row; w is 1 for a position and 0 for a direction.
    const auto store = [values](int32_t slot, const Vector3f& v, float w) {
        values[slot] = v.x;
        values[slot + 1] = v.y;
        values[slot + 2] = v.z;
        values[slot + 3] = w;
    };
    ColorRGBAf color(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
    // Converted only when the active colour space is 1, unlike m_LinearColor, which is always
    // converted.
    if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    m_VertexLight.kind = m_Type;
    values[VertexLightRecord::kColor] = color.r;
    values[VertexLightRecord::kColor + 1] = color.g;
    values[VertexLightRecord::kColor + 2] = color.b;
    values[VertexLightRecord::kColor + 3] = color.a;
    values[VertexLightRecord::kRange] = m_Range;
    const Vector3f xAxis(1.0f, 0.0f, 0.0f);
    // A light of no reach fades at once; the quotient is not formed for it.
    const float rangeSquared = m_Range * m_Range;
    // A range of 10 gives 25 / 100 = 0.25. The square is tested and not the range, because a tiny
    // range such as 1e-25 squares to 0 in a float.
    const float attenuation = rangeSquared > 0.0f ? 25.0f / rangeSquared : std::numeric_limits<float>::infinity();
    switch (m_Type)
    {
    case kLightSpot:
        store(VertexLightRecord::kPosition, m_LocalToWorld.GetPosition(), 1.0f);
        store(VertexLightRecord::kSpotDirection, m_LocalToWorld.GetAxisZ(), 0.0f);
        values[VertexLightRecord::kAttenuation] = attenuation;
        values[VertexLightRecord::kSpotAngle] = m_SpotAngle;
        break;
    case kLightDirectional:
        // A directional light has no place, so the position slot carries its axis, marked by w =
        // 0. Attenuation 0 keeps it from fading, and an angle of -1 stands for no cone, as for
        // point lights.
        store(VertexLightRecord::kPosition, m_LocalToWorld.GetAxisZ(), 0.0f);
        store(VertexLightRecord::kSpotDirection, xAxis, 0.0f);
        values[VertexLightRecord::kAttenuation] = 0.0f;
        values[VertexLightRecord::kSpotAngle] = -1.0f;
        break;
    case kLightPoint:
        store(VertexLightRecord::kPosition, m_LocalToWorld.GetPosition(), 1.0f);
        store(VertexLightRecord::kSpotDirection, xAxis, 0.0f);
        values[VertexLightRecord::kAttenuation] = attenuation;
        values[VertexLightRecord::kSpotAngle] = -1.0f;
        break;
    // Gets the kind, colour and range written above; the other slots are not touched.
    case kLightArea:
        break;
    // Validate's clamp keeps the type out of here, so this is reached by a type that was set
    // without it.
    default:
        KV_LOG_ERROR_OBJECT("Unsupported light type", m_OwnerInstanceID);
        break;
    }
}

// The scale is left out, so resizing the object changes neither the light's axes nor the distances
// measured in its space. The vertex record takes its position and direction from here at the next
// ComputeRenderData.
void SharedLightData::SetTransform(const Transform& transform)
{
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLocal = transform.GetWorldToLocalMatrixNoScale();
}
