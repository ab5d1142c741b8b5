/*
 * Turns touches on the table into bet requests, and placed bets into flying chips and lit areas.
 * While the button is held, Update casts a ray from each touch; the tag it hits gives the area,
 * and the controller sends the request. No chip moves at that point: it flies when the BetPlaced
 * event comes back, for the own chair and for others alike. The selected chip, the area limits and
 * whether betting is open are read from BaccaratTableState, which this code never writes. Awake
 * starts the listening and OnDestroy has to end it.
 */
#include "Game/Games/Baccarat/BaccaratTableView.h"

#include <iterator>
#include <limits>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Host/Tween/ArgumentTween.h"
#include "Host/Tween/TweenPath.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace Baccarat
{
namespace
{
// Every layer but 2, the one the engine's ray queries skip.
constexpr int32_t kBetRayLayers = ~(1 << 2);

// The string is autoreleased: pass the pointer on at once and do not keep it.
sr::String* Text(const std::string& text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

bool IsTableArea(int32_t area) { return area >= 0 && area < BaccaratTableView::kAreaCount; }

// An index outside the list gives null instead of failing, so lists filled in the scene may be
// shorter than the number of areas or chips.
KolviEngine::GameObject* EntryAt(sr::List<sr::Ref<KolviEngine::GameObject>>& list, int32_t index)
{
    return index >= 0 && index < list.Count() ? list[index].Get() : nullptr;
}

void ShowNotice(const char* text)
{
    if (BaccaratHud* hud = BaccaratHud::Current())
        hud->ShowNotice(text);
}

// Without user data the chair reads as kNoChairEntry.
uint8_t OwnChair()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? uint8_t(me->get_ChairId()) : kNoChairEntry;
}

// Shown anew unless its renderer is on (the highlight still plays).
void ReplayHighlight(KolviEngine::GameObject* highlight)
{
    if (!highlight)
        return;
    const sr::Ref<KolviEngine::Renderer> renderer = highlight->GetComponent<KolviEngine::Renderer>();
    // A highlight without a renderer counts as switched off and is replayed.
    if (!renderer || !renderer->get_enabled())
        Replay(highlight);
}
} // namespace

KV_REFLECT(BaccaratFlyingChip, "Kolvi.Game.Baccarat", "BaccaratFlyingChip", GameCore::kGameAssembly)
{
    KV_F(area);
    KV_F(landed);
    KV_M(Landed);
}

KV_REFLECT(BaccaratTableView, "Kolvi.Game.Baccarat", "BaccaratTableView", GameCore::kGameAssembly)
{
    KV_F(OwnChipTemplates);
    KV_F(OtherChipTemplates);
    KV_F(CardParent);
    KV_F(Anchor);
    KV_F(AreaHighlights);
    KV_F(OwnBetMarkers);
    KV_F(LastArea);
    KV_F(DealerAnimator);
    KV_F(WinMarkers);
    KV_F(OtherStartSpots);
    KV_F(BetAreas);
    KV_F(BetSoundArmed);
    KV_F(LastPassTime);
    KV_F(betClip);
    KV_F(chipClip);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Update);
    KV_M(OnBetPlaced);
}

// Matches exact amounts only and counts models from 1: 100000 gives 3. Any other amount, such as
// 500000, gives 0, which FlyChip still uses as an index, so those amounts share the first
// template.
int32_t BaccaratTableView::ChipModelForAmount(int64_t amount)
{
    constexpr int64_t kModelAmounts[] = {1000, 10000, 100000, 1000000, 5000000, 10000000};
    for (int32_t model = 1; model <= int32_t(std::size(kModelAmounts)); ++model)
        if (kModelAmounts[model - 1] == amount)
            return model;
    return 0;
}

// The whole tag must match, so a prefix with a number past the last area, or with text after the
// number, gives -1.
int32_t BaccaratTableView::AreaForTag(const std::string& tag)
{
    for (int32_t area = 0; area < kAreaCount; ++area)
        if (tag == kBetAreaTag + std::to_string(area))
            return area;
    return -1;
}

bool BaccaratTableView::CanBet(const std::string& tag) const
{
    const int32_t area = AreaForTag(tag);
    const BaccaratTableState& state = BaccaratTableState::get_Instance();
    const int32_t chip = state.SelectedChip;
    // The range checks stand before the limit on purpose, as area and chip index the two arrays
    // after them. A limit equal to the chip's value still allows the bet.
    return area >= 0 && chip >= 0 && chip < kChipCount && state.AreaLimits[area] >= kChipValues[chip];
}

// The one list of events and handlers, walked by Awake to add and by OnDestroy to remove. A new
// event entered here is covered on both sides.
template<class Visit>
void BaccaratTableView::ForEachListener(Visit visit)
{
    visit(BaccaratEvent::BetPlaced, GameCore::EventCallback::Bind<&BaccaratTableView::OnBetPlaced>(this));
}

void BaccaratTableView::Awake()
{
    s_Current = this;
    // Without a dealer or its animator the table goes on working; PlayDealer then does nothing.
    if (const sr::Ref<KolviEngine::Transform> dealer = FindChildLogged(get_transform().Get(), kDealerName, "BaccaratTableView"))
    {
        DealerAnimator = dealer->GetComponent<KolviEngine::Animator>();
        if (!DealerAnimator)
            KolviEngine::Debug::LogError(Text("BaccaratTableView: the dealer has no animator"));
    }
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratTableView::OnDestroy()
{
    // The handlers are bound to this object, so they must be gone before it is.
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratTableView::Update() { PickBet(); }

void BaccaratTableView::PickBet()
{
    const float now = KolviEngine::Time::get_timeSinceLevelLoad();
    // A held finger bets again after each pause of kPassSeconds, measured from the last completed
    // pass.
    if (!KolviEngine::Input::GetMouseButton(0) || now - LastPassTime <= kPassSeconds)
        return;
    BaccaratSelfInfoPanel* self = BaccaratSelfInfoPanel::Current();
    // No betting until the player's own panel exists and shows a name.
    if (!self || self->GetName().empty())
        return;
    const sr::Ref<sr::Array<KolviEngine::Touch>> touches = KolviEngine::Input::get_touches();
    for (const KolviEngine::Touch& touch : *touches)
    {
        const std::string tag = TagUnder(touch.m_Position);
        // False comes back only when the gold does not suffice. The remaining touches are then
        // dropped, and the pause is not started, because LastPassTime keeps its old value.
        if (!tag.empty() && !BetOnTag(tag))
            return;
    }
    LastPassTime = now;
}

// An empty string stands for no camera, nothing hit or no tag, and PickBet skips such a touch.
std::string BaccaratTableView::TagUnder(const KolviEngine::Vector2& position)
{
    const sr::Ref<KolviEngine::Camera> camera = KolviEngine::Camera::get_main();
    if (!camera)
        return {};
    KolviEngine::RaycastHit hit;
    if (!KolviEngine::Physics::Raycast(camera->ScreenPointToRay({position.x, position.y, 0}), hit,
                                       std::numeric_limits<float>::infinity(), kBetRayLayers))
        return {};
    const sr::Ref<KolviEngine::Collider> collider = hit.get_collider();
    const sr::Ref<sr::String> tag = collider ? collider->get_gameObject()->get_tag() : nullptr;
    return tag ? tag->ToUtf8() : std::string();
}

// The result tells PickBet whether to go on with the other touches, not whether a bet was sent:
// every refusal except the one for missing gold returns true. Touches that miss a bet area, or
// come while betting is closed, are passed over without a notice.
bool BaccaratTableView::BetOnTag(const std::string& tag)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // The chip range is checked first because the selected chip indexes kChipValues further down.
    if (state.SelectedChip < 0 || state.SelectedChip >= kChipCount || !state.BettingOpen ||
        tag.find(kBetAreaTag) == std::string::npos)
        return true;
    const int32_t area = AreaForTag(tag);
    if (area < 0)
        return true;
    BaccaratSelfInfoPanel* self = BaccaratSelfInfoPanel::Current();
    // Checked ahead of the banker rule, so a banker without enough gold gets the gold notice.
    if (!self || self->get_Gold() < kChipValues[state.SelectedChip])
    {
        ShowNotice(kNoGoldNotice);
        return false;
    }
    if (state.OwnIsBanker)
    {
        ShowNotice(kBankerNotice);
        return true;
    }
    // Area and chip are known to be valid by now, so only the area's limit can still refuse.
    if (!CanBet(tag))
    {
        ShowNotice(kAreaFullNotice);
        return true;
    }
    // Limits the sound, not the betting: further bets are sent while it is disarmed, and
    // RearmBetSound arms it again after kBetSoundSeconds.
    if (BetSoundArmed)
    {
        BetSoundArmed = false;
        PlayEffect(betClip.Get(), kSoundVolume);
        StartCoroutine(RearmBetSound());
    }
    LastArea = area;
    GameController::get_Instance()->SendBet(BaccaratBetRequest{OwnChair(), state.SelectedChip, LastArea});
    return true;
}

sr::Enumerator BaccaratTableView::RearmBetSound()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kBetSoundSeconds);
    BetSoundArmed = true;
}

void BaccaratTableView::OnBetPlaced(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBetPlaced& bet = GameCore::ExpectEvent<BaccaratBetPlacedEvent>(event).Value;
    // The area comes from the server and is used for names and indexes below, so it is checked
    // before anything is done with it.
    if (!IsTableArea(bet.Area))
    {
        GameCore::Log("Baccarat bet on area " + std::to_string(bet.Area) + " outside the table: no chip flies", kBaccaratLogTag);
        return;
    }
    if (bet.Chair == OwnChair())
    {
        // The own chip is chosen by the selected chip, so the amount is not used and -1 is passed
        // in its place. The sound already played when the bet was sent.
        FlyChip(bet.Area, -1, true);
        MarkOwnBet(bet.Area);
        return;
    }
    FlyChip(bet.Area, bet.Amount, false);
    PlayEffect(chipClip.Get(), kSoundVolume);
}

// Slots are named from 1 while chips count from 0: selected chip 3 looks for the slot numbered 4
// under the area. A missing area or slot gives null, and FlyChip then shows nothing.
sr::Ref<KolviEngine::Transform> BaccaratTableView::SlotOf(int32_t area)
{
    const sr::Ref<KolviEngine::Transform> areaChild = get_transform()->Find(Text(kAreaPrefix + std::to_string(area)));
    const int32_t chip = BaccaratTableState::get_Instance().SelectedChip;
    return areaChild ? areaChild->Find(Text(kSlotPrefix + std::to_string(chip + 1))) : nullptr;
}

void BaccaratTableView::FlyChip(int32_t area, int64_t amount, bool own)
{
    if (!IsTableArea(area))
        return;
    const sr::Ref<KolviEngine::Transform> slot = SlotOf(area);
    if (!slot)
        return;
    const int32_t chip = BaccaratTableState::get_Instance().SelectedChip;
    if (own)
    {
        std::vector<KolviEngine::Vector3> nodes = Tweening::TweenPath::NodesOf(kPathPrefix + std::to_string(area));
        KolviEngine::GameObject* chipTemplate = EntryAt(*OwnChipTemplates, chip);
        // Tested before the clone is made, so giving up leaves no stray chip behind. Three nodes
        // are needed because index 2 is overwritten below.
        if (nodes.size() < 3 || !chipTemplate)
            return;
        const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(chipTemplate);
        if (const sr::Ref<BaccaratFlyingChip> flying = clone->GetComponent<BaccaratFlyingChip>())
            flying->area = area;
        clone->SetActive(true);
        const sr::Ref<KolviEngine::Transform> flown = clone->get_transform();
        flown->set_localScale({kOwnChipScale, kOwnChipScale, kOwnChipScale});
        // Only the ends are adapted: node 0 becomes the template's position and node 2 the landing
        // place, while node 1 keeps the curve laid out in the scene.
        nodes[0] = chipTemplate->get_transform()->get_position();
        flown->set_position(nodes[0]);
        // Onto the stack of its kind, a chip's height above those already there.
        KolviEngine::Vector3 target = slot->get_position();
        // Stacks also count kinds from 1. With three chips of the kind already there, the target
        // lies 3 * kOwnChipStep above the slot; without a stack it is the slot itself.
        if (BaccaratChipTable* table = BaccaratChipTable::Current())
            if (const sr::Ref<BaccaratChipStack> stack = table->StackOf(area))
                target.y += kOwnChipStep * float(stack->CountOf(chip + 1));
        nodes[2] = target;
        // The end of the flight is given as a method name and not as a callback, so the method,
        // its reflected entry and kLandedMethod have to be renamed together.
        Tweening::MoveTo(clone.Get(), Tweening::ArgumentTable::Hash({{Tweening::ArgumentTable::kPathKey, nodes},
                                                                       {Tweening::ArgumentTable::kEaseKey, kLinearEase},
                                                                       {Tweening::ArgumentTable::kSpeedKey, kOwnFlightSpeed},
                                                                       {Tweening::ArgumentTable::kMoveToPathKey, 1.0f},
                                                                       {Tweening::ArgumentTable::kCompleteKey,
                                                                        std::string(BaccaratFlyingChip::kLandedMethod)}}));
        return;
    }
    if (amount == -1)
        return;
    KolviEngine::GameObject* chipTemplate = EntryAt(*OtherChipTemplates, ChipModelForAmount(amount));
    // An empty list of start spots is turned away here, before a random index is drawn from it.
    if (!chipTemplate || OtherStartSpots->Count() == 0)
        return;
    const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(chipTemplate);
    clone->SetActive(true);
    const sr::Ref<KolviEngine::Transform> flown = clone->get_transform();
    flown->set_localScale({kOtherChipScale, kOtherChipScale, kOtherChipScale});
    flown->set_localEulerAngles({0, 0, 0});
    const sr::Ref<KolviEngine::Transform> start = (*OtherStartSpots)[KolviEngine::Random::Range(0, OtherStartSpots->Count())];
    if (start)
        flown->set_position(start->get_position());
    // Another player's chip is only shown in flight and removed on arrival. The captured reference
    // keeps the handle, but the engine object may have been destroyed in the meantime, hence the
    // test before Destroy.
    Tweening::DOMove(flown.Get(), slot->get_position(), kOtherFlightSeconds)
        ->OnComplete(Tweening::TweenCallback::FromLambda([clone] {
            if (KolviEngine::Object::IsTruthy(clone.Get()))
                KolviEngine::Object::Destroy(clone.Get());
        }));
}

void BaccaratTableView::MarkOwnBet(int32_t area)
{
    if (!IsTableArea(area))
        return;
    ReplayHighlight(EntryAt(*AreaHighlights, area));
    // The highlight plays for each own bet, the marker is switched on only for the first one in an
    // area. BetAreas remembers this until ClearHighlights empties it.
    if (BetAreas->ContainsKey(area))
        return;
    if (KolviEngine::GameObject* marker = EntryAt(*OwnBetMarkers, area))
        SetActiveIfDifferent(marker, true);
    BetAreas->Set(area, true);
}

void BaccaratTableView::ClearTable()
{
    if (CardParent)
        for (int32_t child = CardParent->get_childCount() - 1; child >= 0; --child)
        {
            const sr::Ref<KolviEngine::Transform> card = CardParent->GetChild(child);
            if (card->get_name()->ToUtf8().find(kCardMarker) != std::string::npos)
                KolviEngine::Object::Destroy(card->get_gameObject().Get());
        }
    ClearHighlights();
    ClearWinMarkers();
}

void BaccaratTableView::ClearHighlights()
{
    constexpr int32_t kHighlightsCleared = 9;
    // Emptied together with the markers; otherwise MarkOwnBet would take the areas as marked and
    // leave their markers off in the next round.
    BetAreas->Clear();
    for (int32_t area = 0; area < kHighlightsCleared; ++area)
        SetActiveIfDifferent(EntryAt(*AreaHighlights, area), false);
    for (int32_t area = 0; area < kAreaCount; ++area)
        SetActiveIfDifferent(EntryAt(*OwnBetMarkers, area), false);
}

void BaccaratTableView::ClearWinMarkers()
{
    for (const sr::Ref<KolviEngine::GameObject>& marker : *WinMarkers)
        SetActiveIfDifferent(marker.Get(), false);
}

void BaccaratTableView::PlayDealer(int32_t side)
{
    // The side also indexes kDealerStates, so anything but 0 and 1 is ignored.
    if (side != 0 && side != 1)
        return;
    if (!DealerAnimator)
        return;
    // The parameter does not follow the side's number: side 0 sets 2 and side 1 sets 1, while 0 is
    // the value it is put back to at the end.
    DealerAnimator->SetInteger(Text(kDealerParameter), side == 0 ? 2 : 1);
    DealerAnimator->Play(Text(kDealerStates[side]));
    DealerAnimator->SetInteger(Text(kDealerParameter), 0);
}
} // namespace Baccarat
