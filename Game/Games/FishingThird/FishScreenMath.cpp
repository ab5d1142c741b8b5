/*
 * Scales points of the 1400 x 900 design space to screen pixels, has a camera turn these into
 * world points, and measures signed angles. The member DesignToWorld just picks the table panel's
 * camera, or null without a panel, and passes it to the static one, which checks the camera and
 * does the arithmetic.
 */
#include "Game/Games/FishingThird/FishScreenMath.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace FishingThird
{
FishScreenMath& FishScreenMath::Instance()
{
    static FishScreenMath instance;
    return instance;
}

KolviEngine::Vector3 FishScreenMath::DesignToWorld(float x, float y) const
{
    FishTablePanel* panel = FishTablePanel::Instance;
    return DesignToWorld(panel ? panel->Camera.Get() : nullptr, x, y, "Fishing3");
}

KolviEngine::Vector3 FishScreenMath::DesignToWorld(KolviEngine::Camera* camera, float x, float y, const char* tag)
{
    if (!KolviEngine::Object::IsTruthy(camera))
    {
        GameCore::LogWithStack("No table camera: design point not converted", tag);
        return {};
    }
    const float screenX = float(KolviEngine::Screen::get_width()) * (x / kDesignWidth);
    // Design y runs downwards and screen y upwards, hence the flip: on a screen 768 pixels high, y
    // 900 gives 0 and y 225 gives 576.
    const float screenY = float(KolviEngine::Screen::get_height()) * ((kDesignHeight - y) / kDesignHeight);
    return camera->ScreenToWorldPoint({screenX, screenY, 0});
}

float FishScreenMath::SignedAngle(const KolviEngine::Vector3& direction, const KolviEngine::Vector3& reference,
                                  const KolviEngine::Vector3& side)
{
    // Normalized inputs can still give a dot just beyond 1, whose arc cosine is NaN.
    const float dot = std::clamp(KolviEngine::Vector3::Dot(direction, reference), -1.0f, 1.0f);
    const float angle = std::acos(dot) * 57.29578f;
    return KolviEngine::Vector3::Dot(direction, side) > 0 ? -angle : angle;
}
} // namespace FishingThird
