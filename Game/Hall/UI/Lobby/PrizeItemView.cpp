/*
 * Fills one tile of the prize shop and passes taps on it back to the shop. The shop sets the
 * tile's shop reference and then calls SetPrize, which writes the texts and starts the picture's
 * download. Taps reach OnClick by two routes, the pointer relay on the tile itself and the
 * button's listener, and OnClick hands the whole tile to the shop, so the form can read the prize
 * from it.
 */
#include "Game/Hall/UI/Lobby/PrizeItemView.h"

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/WebPicture.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
using KolviEngine::Transform;

KV_REFLECT(PrizeItemView, kUiNamespace, "PrizeItemView", GameCore::kGameAssembly)
{
    KV_F(nameText);
    KV_F(picture);
    KV_F(frame);
    KV_F(costText);
    KV_F(button);
    KV_F(shop);
    KV_F(initialised).Private();
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnClick);
    KV_M(OnTileTapped);
}

void PrizeItemView::Awake()
{
    Init();
}

void PrizeItemView::Init()
{
    // The flag is set before the lookups, so a child that is missing stays null and is not
    // searched for again; the code using it checks for null.
    if (initialised)
        return;
    initialised = true;
    using namespace PrizeShopNames;
    const char* tag = PrizeShopPanel::kTag;
    Transform* own = get_transform().Get();
    if (const sr::Ref<Transform> name = TransformUtil::FindRequired(own, kTileName, tag))
        nameText = name->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<Transform> frameObject = TransformUtil::FindRequired(own, kTileFrame, tag))
    {
        frame = frameObject->GetComponent<KolviEngine::UI::Image>();
        // The picture hangs under the frame, so a tile without a frame gets no picture and starts
        // no download.
        if (const sr::Ref<Transform> pictureObject = TransformUtil::FindRequired(frameObject.Get(), kTilePicture, tag))
            picture = pictureObject->GetComponent<KolviEngine::UI::RawImage>();
    }
    if (const sr::Ref<Transform> cost = TransformUtil::FindRequired(own, kTileCost, tag))
        costText = cost->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<Transform> buttonObject = TransformUtil::FindRequired(own, kTileButton, tag))
        button = buttonObject->GetComponent<KolviEngine::UI::Button>();
}

void PrizeItemView::Start()
{
    const sr::Ref<GameCore::PointerEventRelay> relay = GameCore::ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    relay->Callback(GameCore::PointerEventRelay::Click) = GameCore::ObjectCallback::Bind<&PrizeItemView::OnTileTapped>(this);
    if (button)
        button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&PrizeItemView::OnClick>(this));
}

void PrizeItemView::SetPrize(const PrizeInfo& value)
{
    // The widgets must be found before the null checks below, which would otherwise skip the texts
    // silently.
    Init();
    prize = value;
    if (nameText)
        nameText->set_text(sr::String::New(prize.name).Get());
    // A cost of 10 becomes "10" followed by the suffix.
    if (costText)
        costText->set_text(sr::String::New(sr::Utf8ToUtf16(std::to_string(prize.cost)) + kCostSuffix).Get());
    // A tile given its prize while inactive keeps its placeholder: coroutines run on active ones.
    if (picture && get_isActiveAndEnabled())
        StartCoroutine(LoadWebPicture(prize.pictureUrl, picture, frame ? frame->get_rectTransform() : nullptr,
                                      PrizeShopPanel::kTag));
}

void PrizeItemView::OnClick()
{
    // A tile that was given no shop ignores taps.
    if (shop)
        shop->ShowExchangeForm(this);
}

void PrizeItemView::OnTileTapped(sr::Ref<KolviEngine::GameObject>)
{
    OnClick();
}
} // namespace GameHall::UI
