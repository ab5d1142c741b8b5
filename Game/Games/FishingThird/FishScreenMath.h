#pragma once
// The fishing table's 1400 x 900 design space (y downwards) and its way to the world through the
// table panel's camera, and the signed angle the fish, cannons and bullets turn by.
#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
class FishScreenMath
{
public:
    static constexpr float kDesignWidth = 1400;
    static constexpr float kDesignHeight = 900;

    static FishScreenMath& Instance();

    // The world point under the design point; the origin without a table panel camera (one line).
    KolviEngine::Vector3 DesignToWorld(float x, float y) const;
    // The world point under the design point through the camera; the origin without one (one
    // line under the tag). The other fishing tables map their server points by it too.
    static KolviEngine::Vector3 DesignToWorld(KolviEngine::Camera* camera, float x, float y, const char* tag);
    // Degrees between the normalized direction and reference, negative towards the side axis.
    static float SignedAngle(const KolviEngine::Vector3& direction, const KolviEngine::Vector3& reference,
                             const KolviEngine::Vector3& side);
};
} // namespace FishingThird
