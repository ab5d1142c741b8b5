#pragma once
// The scene's `KindBanner`: the 3D banner of a special round kind, one of three banner flights
// set in the scene (kind 2; kind 4 with sub-kind 2 or 3). Showing activates the chosen banner and
// flies it; any other kind shows nothing. It installs itself when it wakes. Main thread.
#include "Game/Games/AnimalWheel/BannerFlight.h"
#include "Game/Games/AnimalWheel/WheelViews.h"

namespace AnimalWheel::Scene
{
class KindBanner final : public KolviEngine::UserBehaviour, public AnimalWheel::KindBanner
{
    KV_CLASS(KindBanner, KolviEngine::UserBehaviour)
public:
    void Awake() { Install(this); }
    void OnDestroy();
    void Show(int32_t kind, int32_t subKind) override;
    // The banner of the kind; null for a kind without one.
    BannerFlight* BannerOf(int32_t kind, int32_t subKind) const;

    sr::Ref<BannerFlight> kind4Sub2Banner;
    sr::Ref<BannerFlight> kind4Sub3Banner;
    sr::Ref<BannerFlight> kind2Banner;
};
} // namespace AnimalWheel::Scene
