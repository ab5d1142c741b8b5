#pragma once
// The turn of a cannon toward a direction and the way from the server's 1400 x 900 table space
// (y downwards) to the table scene's world, through the table view's camera. The same for both
// variants but for the view it reads; the work is the fishing tables' shared screen math.
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/FishingThird/FishScreenMath.h"

namespace Fishing
{
template<class Variant>
class FishMath
{
public:
    static FishMath& Instance()
    {
        static FishMath instance;
        return instance;
    }

    // Degrees from the reference axis, negative (clockwise) toward the side axis; d normalized.
    float SignedAngle(const KolviEngine::Vector3& direction, const KolviEngine::Vector3& up,
                      const KolviEngine::Vector3& right) const
    {
        return FishingThird::FishScreenMath::SignedAngle(direction, up, right);
    }

    // The world point of a server point; the origin and one line while no table view has a camera.
    static KolviEngine::Vector3 ServerToWorld(float x, float y)
    {
        FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
        return FishingThird::FishScreenMath::DesignToWorld(view ? view->tableCamera.Get() : nullptr, x, y,
                                                           Variant::kName);
    }
};
} // namespace Fishing
