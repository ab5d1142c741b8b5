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
    // Degrees between the normalized direction and reference, negative towards the side axis.
    static float SignedAngle(const KolviEngine::Vector3& direction, const KolviEngine::Vector3& reference,
                             const KolviEngine::Vector3& side);
};
} // namespace FishingThird
