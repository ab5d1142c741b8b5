/*
 * Runs a popup from waking to closing: Awake loads the coin sprite, finds the parts and subscribes
 * to the two result events, and each enable puts the areas back to hidden. The opener then calls
 * one of the show methods, which bring up the claim button or the result. A click sends the claim
 * through ClaimHandler, and the answer comes back later as an event that only shows a tip. The
 * coin shower runs separately, and a money request follows once its coins are done. Parts that
 * were not found are null and are skipped.
 */
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kRewardClaimTag = "RewardClaimPanel";

void ShowPart(KolviEngine::Transform* part, bool shown)
{
    if (part)
        part->get_gameObject()->SetActive(shown);
}
} // namespace

KV_REFLECT(RewardClaimPanel, kUiNamespace, "RewardClaimPanel", GameCore::kGameAssembly)
{
    KV_F(coinSprite);
    KV_F(coinLayer);
    KV_F(amountArea);
    KV_F(amountText);
    KV_F(resultView);
    KV_F(readyArea);
    KV_F(claimButton);
    KV_F(closeButton);
    KV_F(noRewardArea);
    KV_F(titleText);
    KV_F(footerArea);
    KV_F(kind);
    KV_F(mode);
    KV_F(opened);
    KV_F(claimed);
    b.Trace(&RewardClaimPanel::m_CoinObjects);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowAmount);
    KV_M(ShowClaimable);
    KV_M(ShowResult);
    KV_M(Claim);
    KV_M(Close);
    KV_M(PlayCoins);
    KV_M(OnClaimResult);
    KV_M(OnClaimResultNoId);
    KV_M(OnCoinDone);
}

void RewardClaimPanel::Awake()
{
    coinSprite = CoinShower::LoadCoinSprite();
    Init();
    AddListeners();
}

void RewardClaimPanel::Init()
{
    KolviEngine::Transform* own = get_transform().Get();
    coinLayer = TransformUtil::FindRequired(own, Names::kRewardCoinLayer, kRewardClaimTag);
    amountArea = TransformUtil::FindRequired(own, Names::kRewardAmountArea, kRewardClaimTag);
    amountText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRewardAmountText, kRewardClaimTag);
    // The labels component need not be on the prefab: it is added to the result object when
    // absent, and one already there is reused.
    if (const sr::Ref<KolviEngine::Transform> result = TransformUtil::FindRequired(own, Names::kRewardResultView, kRewardClaimTag))
        resultView = result->get_gameObject()->GetOrAddComponent<CaptionCountLabels>();
    readyArea = TransformUtil::FindRequired(own, Names::kRewardReadyArea, kRewardClaimTag);
    claimButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRewardClaimButton, kRewardClaimTag);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRewardCloseButton, kRewardClaimTag);
    noRewardArea = TransformUtil::FindRequired(own, Names::kRewardNoRewardArea, kRewardClaimTag);
    titleText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kRewardTitle, kRewardClaimTag);
    footerArea = TransformUtil::FindRequired(own, Names::kRewardFooter, kRewardClaimTag);
    // Awake is the only caller of Init; running it again would add both click listeners a second
    // time.
    if (claimButton)
        claimButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&RewardClaimPanel::Claim>(this));
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&RewardClaimPanel::Close>(this));
}

// The subscription lasts from Awake to OnDestroy, not from enable to disable, so closing the popup
// does not end it.
void RewardClaimPanel::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallByteNumber, GameCore::EventCallback::Bind<&RewardClaimPanel::OnClaimResult>(this));
        visit(GameCore::EventId::HallByte, GameCore::EventCallback::Bind<&RewardClaimPanel::OnClaimResultNoId>(this));
    });
}

void RewardClaimPanel::OnDestroy()
{
    // Binds the same methods and the same object under the same event ids as AddListeners. The two
    // lists must be changed together, or a listener bound to a destroyed panel would stay
    // registered.
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallByteNumber, GameCore::EventCallback::Bind<&RewardClaimPanel::OnClaimResult>(this));
        visit(GameCore::EventId::HallByte, GameCore::EventCallback::Bind<&RewardClaimPanel::OnClaimResultNoId>(this));
    });
}

// Returns the popup to its state before any amount is known, so the claim button stays hidden
// until a show method is called. The claimed flag is left alone: reopening the same panel does not
// allow another claim.
void RewardClaimPanel::OnEnable()
{
    m_Coins.ResetCount();
    ShowPart(readyArea.Get(), false);
    ShowPart(noRewardArea.Get(), false);
    ShowPart(amountArea.Get(), false);
    if (claimButton)
        claimButton->get_gameObject()->SetActive(false);
    opened = true;
    // The qualified name is needed because plain HallView in this namespace is the lobby view that
    // OnCoinDone uses.
    GameHall::HallView::PopupOpen = true;
}

// Runs however the popup is deactivated, so the popup flag is cleared here and not in Close.
void RewardClaimPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
    ShowPart(noRewardArea.Get(), false);
    StopAllCoroutines();
}

void RewardClaimPanel::ShowAmount(int64_t amount)
{
    ShowPart(amountArea.Get(), true);
    ShowPart(readyArea.Get(), false);
    if (claimButton)
        claimButton->get_gameObject()->SetActive(true);
    if (amountText)
        amountText->set_text(sr::String::FromUtf8(std::to_string(amount)).Get());
}

// Leaves the same parts visible as ShowAmount, which it calls to write the number.
void RewardClaimPanel::ShowClaimable(int64_t amount)
{
    ShowPart(amountArea.Get(), true);
    ShowPart(readyArea.Get(), false);
    if (claimButton)
        claimButton->get_gameObject()->SetActive(true);
    ShowAmount(amount);
}

// Replaces the amount and the claim button with the result labels. The resultKind argument selects
// the caption and is separate from the kind member, which Claim sends.
void RewardClaimPanel::ShowResult(int32_t resultKind, int32_t first, int32_t second)
{
    ShowPart(amountArea.Get(), false);
    ShowPart(readyArea.Get(), false);
    if (claimButton)
        claimButton->get_gameObject()->SetActive(false);
    if (!resultView)
        return;
    resultView->get_gameObject()->SetActive(true);
    resultView->SetValues(resultKind, first, second);
}

// The amount on screen plays no part here; only the kind and the choice are passed on. The flag is
// set after sending without waiting for an answer, so further clicks do nothing even if the hall
// refuses.
void RewardClaimPanel::Claim()
{
    if (claimed)
        return;
    ClaimHandler& claims = ClaimHandler::get_Instance();
    // Mode 2 sends two claims in a fixed order: with amounts of 10 for the first choice and 20 for
    // the second, the hall sees 20 and then 10. Other modes send just the 10.
    if (mode == kTwoClaimsMode)
        claims.SendClaim(kind, ClaimHandler::kSecondChoice);
    claims.SendClaim(kind, ClaimHandler::kFirstChoice);
    claimed = true;
}

// Only a result of 1 counts as success; 0, 2 and other values show the refusal.
void RewardClaimPanel::ShowTip(uint8_t result)
{
    GameHall::TipPanel::ShowFor(sr::String::FromUtf8(result == 1 ? kClaimedTip : kRefusedTip).Get(), kTipSeconds);
}

void RewardClaimPanel::OnClaimResult(sr::Ref<GameCore::GameEvent> event)
{
    // An event of another type makes the cast null and is ignored.
    if (const sr::Ref<GameCore::HallByteNumberEvent> result = sr::As<GameCore::HallByteNumberEvent>(event.Get()))
        ShowTip(result->Result);
}

void RewardClaimPanel::OnClaimResultNoId(sr::Ref<GameCore::GameEvent> event)
{
    if (const sr::Ref<GameCore::HallByteEvent> result = sr::As<GameCore::HallByteEvent>(event.Get()))
        ShowTip(result->Result);
}

void RewardClaimPanel::PlayCoins()
{
    m_Coins.Play(coinSprite.Get(), coinLayer.Get(), CoinShower::kCoinsPerPlay,
                 KolviEngine::EngineAction<>::Bind<&RewardClaimPanel::OnCoinDone>(this), m_CoinObjects);
}

void RewardClaimPanel::OnCoinDone()
{
    // CoinArrived is called first in each case, so the arrival is counted even without a lobby
    // view. Before it returns true, or with no view, neither the money request nor the clearing
    // happens.
    if (!m_Coins.CoinArrived() || !HallView::get_Instance())
        return;
    HallView::RequestMoney();
    m_Coins.Clear(m_CoinObjects);
}

// The closer is added on the first close and reused after that. It ends by deactivating the popup,
// which leads to OnDisable.
void RewardClaimPanel::Close()
{
    get_gameObject()->GetOrAddComponent<ScaleOutCloser>()->Close();
}
} // namespace GameHall::UI
