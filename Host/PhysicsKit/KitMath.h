#pragma once
// The kit's vector, rotation and pose values, and the finiteness checks every entry point makes.
#include <cmath>

namespace physicskit
{
inline bool IsPositiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    bool operator==(const Vec3&) const = default;
};

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Finite and of unit length within the kit's tolerance.
    bool isSane() const { return isFinite() && std::fabs(x * x + y * y + z * z + w * w - 1.0f) < 1e-3f; }
    bool operator==(const Quat&) const = default;
};

struct Transform
{
    Vec3 p;
    Quat q;
    bool isValid() const { return p.isFinite() && q.isSane(); }
    bool operator==(const Transform&) const = default;
};
} // namespace physicskit
