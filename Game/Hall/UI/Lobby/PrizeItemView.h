#pragma once
// One prize of the prize shop: name, cost with its suffix and the picture downloaded from the
// prize's address (its frame 5 x 5 larger than the picture). A tap on the tile or its button
// opens the exchange form for the prize. Main thread.
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
class PrizeItemView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PrizeItemView, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kCostSuffix = u"\u79ef\u5206";

    void Awake();
    // Once, on whichever of Awake and SetPrize comes first.
    void Init();
    void Start();
    void SetPrize(const PrizeInfo& value);
    void OnClick();
    void OnTileTapped(sr::Ref<KolviEngine::GameObject> tile);

    const PrizeInfo& Prize() const { return prize; }

    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::RawImage> picture;
    sr::Ref<KolviEngine::UI::Image> frame;
    sr::Ref<KolviEngine::UI::Text> costText;
    sr::Ref<KolviEngine::UI::Button> button;
    sr::Ref<PrizeShopPanel> shop;

private:
    template<class>
    friend class sr::ClassBuilder;
    PrizeInfo prize;
    bool initialised = false;
};
} // namespace GameHall::UI
