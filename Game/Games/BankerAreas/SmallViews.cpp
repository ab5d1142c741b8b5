/*
 * Runs the small parts of the banker table: countdown, counters, arrow, path animations, messages,
 * sliding panels, and the music and quality at the start. Values come in through models or static
 * methods, which look up the view in the scene and pass them on if it is there. The views find
 * their children by name in `Start`, so they draw only after that. Delayed steps run as coroutines
 * and movements as tweens, so both go on after the call has returned. `TableData` holds the state
 * shared between the parts, and `TableResources` the digit pictures.
 */
#include "Game/Games/BankerAreas/SmallViews.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace BankerAreas
{
namespace
{
// With a missing image or list, or a list too short for the digit, the image keeps its last
// picture. The digit must not be negative; `CountdownView::Show` makes sure of that by clamping.
void SetDigit(KolviEngine::UI::Image* image, sr::List<sr::Ref<KolviEngine::Sprite>>* sprites, int32_t digit)
{
    if (image && sprites && digit < sprites->Count())
        image->set_sprite((*sprites)[digit].Get());
}
} // namespace

KV_REFLECT(TableResources, "Kolvi.Game.BankerAreas", "TableResources", GameCore::kGameAssembly)
{
    KV_F(digitSprites);
    KV_F(alertSprites);
    KV_F(historySprites);
    KV_F(rankSprites);
    KV_F(rankVoices);
}
KV_REFLECT(CountdownView, "Kolvi.Game.BankerAreas", "CountdownView", GameCore::kGameAssembly)
{
    KV_F(tensDigit);
    KV_F(unitsDigit);
    KV_F(tickClip);
    KV_F(remaining);
    KV_F(elapsed);
    KV_M(Start);
    KV_M(Update);
}
KV_REFLECT(PairCounterView, "Kolvi.Game.BankerAreas", "PairCounterView", GameCore::kGameAssembly)
{
    KV_F(firstText);
    KV_F(secondText);
    KV_M(Start);
}
KV_REFLECT(DealStartArrow, "Kolvi.Game.BankerAreas", "DealStartArrow", GameCore::kGameAssembly)
{
    KV_F(arrow);
    KV_F(hand);
    KV_M(Start);
}
KV_REFLECT(AnimationSwitch, "Kolvi.Game.BankerAreas", "AnimationSwitch", GameCore::kGameAssembly)
{
    KV_F(animations);
    KV_F(current);
}
KV_REFLECT(StateTrigger, "Kolvi.Game.BankerAreas", "StateTrigger", GameCore::kGameAssembly)
{
    KV_F(animator);
    KV_M(Start);
    KV_M(Fire);
}
KV_REFLECT(MessageView, "Kolvi.Game.BankerAreas", "MessageView", GameCore::kGameAssembly)
{
    KV_F(messageText);
    KV_M(Start);
}
KV_REFLECT(TogglePanel, "Kolvi.Game.BankerAreas", "TogglePanel", GameCore::kGameAssembly)
{
    KV_F(panel);
    KV_M(Start);
}
KV_REFLECT(SlidePanel, "Kolvi.Game.BankerAreas", "SlidePanel", GameCore::kGameAssembly)
{
    KV_F(panel);
    KV_F(shown);
    KV_M(Awake);
}
KV_REFLECT(SidePanelA, "Kolvi.Game.BankerAreas", "SidePanelA", GameCore::kGameAssembly) {}
KV_REFLECT(SidePanelB, "Kolvi.Game.BankerAreas", "SidePanelB", GameCore::kGameAssembly)
{
    KV_F(movingPart);
    KV_F(restPart);
    KV_M(Start);
}

sr::Ref<KolviEngine::AudioClip> ClipLoader::Load(const std::string& path) const
{
    return GameCore::LoadGameClip(path);
}

sr::Ref<KolviEngine::GameObject> ClipLoader::SpawnPrefab(const std::string& path, KolviEngine::Transform* parent) const
{
    return GameCore::SpawnGamePrefab(path, parent, kMissingPrefab);
}

// Gives `kNoChair` while there is no user data, so callers need no null check of their own.
int32_t OwnChair()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? int32_t(me->get_ChairId()) : kNoChair;
}

// A negative chair is answered here and never reaches the controller.
sr::Ref<GameCore::IUserInfo> PlayerOn(int32_t chair)
{
    return chair < 0 ? nullptr : GameController::get_Instance()->GetPlayer(chair);
}

// The characters are copied, so the result stays valid after the player's string is gone; a null
// name becomes an empty one.
std::u16string PlayerName(GameCore::IUserInfo& player)
{
    const sr::Ref<sr::String> name = player.get_NickName();
    return name ? std::u16string(name->View()) : std::u16string();
}

// Accepts null, so the countdown can pass its tick clip without checking that it was loaded.
void PlayTableEffect(KolviEngine::AudioClip* clip)
{
    if (clip)
        GameCore::PlayEffect(clip, kTableSoundVolume);
}

void CountdownModel::SetSeconds(int32_t value)
{
    seconds = value;
    if (const sr::Ref<CountdownView> view = TableView<CountdownView>())
    {
        // Both calls are needed: the first sets the number `Update` counts down from, the second
        // draws it now instead of at the next tick.
        view->SetRemaining(value);
        view->Show(value);
    }
}

void CountdownView::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    tensDigit = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, "Tens", "CountdownView");
    unitsDigit = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, "Units", "CountdownView");
    // A clip already assigned to the field is kept; the default is loaded only when there is none.
    if (!tickClip)
        tickClip = ClipLoader::get_Instance().Load(kTickClip);
}

void CountdownView::Update()
{
    elapsed += KolviEngine::Time::get_deltaTime();
    // Frame times add up until they pass one second; until then nothing is redrawn.
    if (elapsed <= 1.0f)
        return;
    // Stops at 0, so the count never turns negative.
    if (remaining > 0)
        --remaining;
    Show(remaining);
    // One second a tick, however long the frame.
    elapsed = 0.0f;
    // Tested after the count has gone down, so the step from `kTickFrom` + 1 to `kTickFrom` is the
    // first one heard.
    if (TableData::get_Instance().phase == 21 && remaining <= kTickFrom)
        PlayTableEffect(tickClip.Get());
}

void CountdownView::SetRemaining(int32_t seconds) { remaining = seconds; }

void CountdownView::Show(int32_t seconds)
{
    // Only the drawn number is limited. `remaining` keeps its full value, so a longer time shows
    // `kLargestShown` until the count falls below it.
    const int32_t shown = std::clamp(seconds, 0, kLargestShown);
    const sr::Ref<TableResources> resources = TableView<TableResources>();
    sr::List<sr::Ref<KolviEngine::Sprite>>* digits = resources ? resources->digitSprites.Get() : nullptr;
    sr::List<sr::Ref<KolviEngine::Sprite>>* alerts = resources ? resources->alertSprites.Get() : nullptr;
    // Two digits: 37 draws 3 in the tens and 7 in the units, both from the normal pictures.
    if (shown >= 10)
    {
        if (tensDigit)
        {
            GameCore::SetActiveIfDifferent(tensDigit->get_gameObject().Get(), true);
            SetDigit(tensDigit.Get(), digits, shown / 10);
        }
        SetDigit(unitsDigit.Get(), digits, shown % 10);
        return;
    }
    // Below 10 the tens image is hidden, so 7 appears as a single digit and not as 07. A later
    // number of 10 or more switches it on again.
    if (tensDigit)
        GameCore::SetActiveIfDifferent(tensDigit->get_gameObject().Get(), false);
    // Below `kAlertBelow` the same digit comes from the alert list, so that list must be in digit
    // order too, starting with 0.
    SetDigit(unitsDigit.Get(), shown >= kAlertBelow ? digits : alerts, shown);
}

void PairCounterModel::Set(int32_t a, int32_t b)
{
    // Stored before the view is looked up, so the counters are kept even when nothing can show
    // them.
    counterA = a;
    counterB = b;
    if (const sr::Ref<PairCounterView> view = TableView<PairCounterView>())
        view->SetTexts(a, b);
}

void PairCounterView::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    firstText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "First", "PairCounterView");
    secondText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Second", "PairCounterView");
}

void PairCounterView::SetTexts(int32_t a, int32_t b)
{
    // The order is crossed: `Set(3, 5)` shows 5 in "First" and 3 in "Second".
    GameCore::ShowText(firstText.Get(), std::to_string(b));
    GameCore::ShowText(secondText.Get(), std::to_string(a));
}

void DealStartArrow::OnDealStart(int32_t value)
{
    const int32_t first = HandOf(value);
    TableData::get_Instance().dealStartHand = first;
    // `TableData` keeps the hand as `HandOf` gives it, while the arrow gets a number one higher,
    // because `Turn` counts its hands from 1 to 5.
    if (const sr::Ref<DealStartArrow> view = TableView<DealStartArrow>())
        view->Point(first + 1);
}

void DealStartArrow::Turn()
{
    const sr::Ref<DealStartArrow> view = TableView<DealStartArrow>();
    if (!view || !view->arrow)
        return;
    static constexpr KolviEngine::Vector3 kAngles[] = {{0, 0, 0}, {0, 0, 90}, {-90, 0, 0}, {0, 0, 180}, {0, 0, 270}};
    // Uses the number last given to `Point`: hand 2 takes the second entry, 90 degrees about z. A
    // number outside 1 to 5 leaves the arrow's angle alone.
    if (view->hand >= 1 && view->hand <= 5)
        view->arrow->set_localEulerAngles(kAngles[view->hand - 1]);
}

void DealStartArrow::Start() { arrow = GameCore::FindChildLogged(get_transform().Get(), "Arrow", "DealStartArrow"); }

void DealStartArrow::Point(int32_t value)
{
    // Set before the replay, so a `Turn` that follows already finds the new hand.
    hand = value;
    if (arrow)
        GameCore::Replay(arrow->get_gameObject().Get());
}

void DealStartArrow::HideLater() { StartCoroutine(HideAfterDelay()); }

sr::Enumerator DealStartArrow::HideAfterDelay()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kHideSeconds);
    // Checked after the wait, because the arrow may have gone in the meantime.
    if (arrow)
        GameCore::SetActiveIfDifferent(arrow->get_gameObject().Get(), false);
}

void AnimationSwitch::Play(int32_t index)
{
    // A bad index or an empty entry is logged and the animation already running goes on. The list
    // itself has to be assigned before the first call.
    if (index < 0 || index >= animations->Count() || !(*animations)[index])
    {
        GameCore::Log("Banker table: no path animation " + std::to_string(index), kBankerLogTag);
        return;
    }
    // The previous animation is stopped first, so two never run together; playing the same index
    // again starts it over.
    if (current)
        current->Stop();
    current = (*animations)[index];
    current->PlayFromStart();
}

void StateTrigger::Start()
{
    animator = GameCore::FindChildComponentLogged<KolviEngine::Animator>(get_transform().Get(), "Dealer", "StateTrigger");
}

void StateTrigger::Fire()
{
    // Null only when it was never found; a destroyed one is the engine's to report.
    if (animator.Get())
        animator->Play(sr::Autorelease(sr::String::FromUtf8(kState)));
}

void MessageView::Say(const std::u16string& text)
{
    // Without a view the text is not kept for later; the log line is all that remains of it.
    if (const sr::Ref<MessageView> view = TableView<MessageView>())
        view->Show(text);
    else
        GameCore::Log("Banker table: no message view for " + sr::Utf16ToUtf8(text), kBankerLogTag);
}

void MessageView::Start()
{
    messageText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(get_transform().Get(), kTextChild, "MessageView");
}

void MessageView::Show(const std::u16string& text)
{
    if (!messageText)
        return;
    GameCore::Replay(messageText->get_gameObject().Get());
    messageText->set_text(sr::Autorelease(sr::String::New(text)));
}

void TogglePanel::Start() { panel = GameCore::FindChildObjectLogged(get_transform().Get(), "Panel", "TogglePanel"); }
void TogglePanel::Show() { GameCore::SetActiveIfDifferent(panel.Get(), true); }
void TogglePanel::Hide() { GameCore::SetActiveIfDifferent(panel.Get(), false); }

// Set in `Awake`, which the engine runs before `Start`, so that another object's `Start` can
// already slide the panel.
void SlidePanel::Awake() { panel = get_transform(); }

void SlidePanel::Show()
{
    if (shown || !panel)
        return;
    Tweening::DOLocalMoveX(panel.Get(), kShownX, kSeconds);
    // Changes when the slide starts, not when it ends. A second `Show` during the movement is
    // therefore ignored, and `Toggle` in that time turns the panel back.
    shown = true;
}

void SlidePanel::Hide()
{
    if (!shown || !panel)
        return;
    Tweening::DOLocalMoveX(panel.Get(), kHiddenX, kSeconds);
    shown = false;
}

void SlidePanel::Toggle() { shown ? Hide() : Show(); }

void SidePanelB::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    movingPart = GameCore::FindChildObjectLogged(own, "Moving", "SidePanelB");
    restPart = GameCore::FindChildObjectLogged(own, "Rest", "SidePanelB");
}

// The resting part disappears at once, but the moving part comes only after `kDelaySeconds`, so
// for that time neither is shown.
void SidePanelB::Open()
{
    GameCore::SetActiveIfDifferent(restPart.Get(), false);
    StartCoroutine(MoveInLater());
}

void SidePanelB::Close()
{
    // Without a moving part there is nothing to put back, but the resting part still has to
    // return.
    if (!movingPart)
        return GameCore::SetActiveIfDifferent(restPart.Get(), true);
    // Back to its starting place before it is hidden; otherwise the next `Open` would find it at
    // `kOpenX` and show no movement.
    movingPart->get_transform()->set_localPosition({-297.0f, 78.3f, 0.0f});
    GameCore::SetActiveIfDifferent(movingPart.Get(), false);
    GameCore::SetActiveIfDifferent(restPart.Get(), true);
}

sr::Enumerator SidePanelB::MoveInLater()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kDelaySeconds);
    // Looked at again after the delay, as the part can be missing or destroyed by then.
    if (!movingPart)
        co_return;
    GameCore::SetActiveIfDifferent(movingPart.Get(), true);
    Tweening::DOLocalMoveX(movingPart->get_transform().Get(), kOpenX, kMoveSeconds);
}

void TableStart::Run()
{
    SetQuality(kTableLevel, true);
    const sr::Ref<KolviEngine::AudioClip> music = ClipLoader::get_Instance().Load(kMusicClip);
    // Without a sound manager the quality set above still holds and only the music is left out.
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        sounds->PlayMusic(music.Get());
}

void TableStart::SetQuality(const std::string& level, bool antiAliasing) { GameCore::SetQualityByName(level, antiAliasing); }

// Writes the wanted state and applies it at once. Afterwards the flag holds the opposite, as
// `Apply` turns it over.
void SidePanel::Set(bool open)
{
    TableData::get_Instance().sidePanelOpen = open;
    Apply();
}

void SidePanel::Apply()
{
    TableData& data = TableData::get_Instance();
    // The two panels are independent: either may be missing and the other still moves.
    const sr::Ref<SidePanelA> whole = TableView<SidePanelA>();
    const sr::Ref<SidePanelB> parts = TableView<SidePanelB>();
    if (data.sidePanelOpen)
    {
        SlideOut(whole.Get());
        if (parts)
            parts->Open();
    }
    else
    {
        SlideIn(whole.Get());
        if (parts)
            parts->Close();
    }
    // Turned over for the next call, so repeated `Apply` calls open and close in turn. After
    // `Set(true)` the panel is open and the flag false, and the next `Apply` closes it.
    data.sidePanelOpen = !data.sidePanelOpen;
}

// Takes null, so `Apply` can pass on a panel it did not find; `SlideIn` does the same.
void SidePanel::SlideOut(KolviEngine::Component* component)
{
    if (component)
        Tweening::DOLocalMoveX(component->get_transform().Get(), kOutX, kSeconds);
}

void SidePanel::SlideIn(KolviEngine::Component* component)
{
    if (component)
        Tweening::DOLocalMoveX(component->get_transform().Get(), kInX, kSeconds);
}
} // namespace BankerAreas
