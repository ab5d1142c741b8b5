#pragma once
// The infinite plane of ray queries and the layer bit mask.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// Dot(normal, p) + distance = 0 for every point p of the plane; the normal has unit length.
struct Plane
{
    Vector3 m_Normal;
    float m_Distance = 0;

    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : m_Normal(Vector3::Normalize(inNormal)), m_Distance(-Vector3::Dot(m_Normal, inPoint))
    {
    }

    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // False, with enter 0, for a ray parallel to the plane; false with a negative enter for a
    // plane behind the origin.
    bool Raycast(const Ray& ray, float& enter) const
    {
        const float along = Vector3::Dot(ray.get_direction(), m_Normal);
        if (Mathf::Approximately(along, 0.0f))
        {
            enter = 0;
            return false;
        }
        enter = (-Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance) / along;
        return enter > 0;
    }
};

// Bit n for layer n; converts to and from a 32-bit integer unchanged.
struct LayerMask
{
    int32_t m_Mask = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int32_t mask) : m_Mask(mask) {}
    constexpr operator int32_t() const { return m_Mask; }
    constexpr int32_t get_value() const { return m_Mask; }
    // The engine's layer number of a layer name.
    static int32_t NameToLayer(sr::String* layerName);
};

} // namespace KolviEngine
