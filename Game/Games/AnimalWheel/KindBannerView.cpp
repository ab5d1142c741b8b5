/*
 * Picks one of three scene-set banner flights by kind and sub-kind, activates its object and
 * starts the flight; it also gives up the shared instance on destruction.
 */
#include "Game/Games/AnimalWheel/KindBannerView.h"

#include "Game/Core/Common/GameAssembly.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(KindBanner, "Kolvi.Game.AnimalWheel", "KindBanner", GameCore::kGameAssembly)
{
    KV_F(kind4Sub2Banner);
    KV_F(kind4Sub3Banner);
    KV_F(kind2Banner);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void KindBanner::OnDestroy()
{
    // Another banner may have installed itself since, and clearing unconditionally would drop that
    // one.
    if (Instance() == this)
        Install(nullptr);
}

BannerFlight* KindBanner::BannerOf(int32_t kind, int32_t subKind) const
{
    if (kind == 2)
        return kind2Banner.Get();
    if (kind == 4 && subKind == 3)
        return kind4Sub3Banner.Get();
    if (kind == 4 && subKind == 2)
        return kind4Sub2Banner.Get();
    return nullptr;
}

void KindBanner::Show(int32_t kind, int32_t subKind)
{
    BannerFlight* banner = BannerOf(kind, subKind);
    if (!KolviEngine::Object::IsTruthy(banner))
        return;
    // The object is activated first, so the flight starts on an active object.
    banner->get_gameObject()->SetActive(true);
    banner->Show();
}
} // namespace AnimalWheel::Scene
