/*
 * Runs the shared fish-shooting table: stage backgrounds, seat views, cannons, the fish list and
 * the panel of toggles and notices. Table events reach listeners in FishTableView, FishManager and
 * FishTablePanel; a shot goes from FishTableView::Fire to Cannon::Fire, and a catch goes from
 * FishManager::CatchFish through the panel's coroutine back to the seat view. FishGameData holds
 * the gold per chair and the count of wins still being shown, and together these decide which
 * number a seat displays. Chairs are numbered by the server while seat views are numbered by
 * screen place, so a chair has to be mapped before a view is picked. FishTableView::Open builds
 * the table and registers its listeners, and Teardown must undo this because FishManager is a
 * singleton that outlives the table.
 */
#include "Game/Games/FishingThird/FishTableViews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/CameraShake.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/FishCatchSummary.h"
#include "Game/Games/FishingThird/FishCatchViews.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishFireInput.h"
#include "Game/Games/FishingThird/FishRoomPanel.h"
#include "Game/Games/FishingThird/FishScreenMath.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/FishingThird/TideDirector.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "UI/Controls/Button.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace FishingThird
{
namespace
{

// A label that is absent or already destroyed is skipped, so callers may update a seat that has
// only some of its texts.
void ShowSeatNumber(KolviEngine::UI::Text* text, int64_t value)
{
    if (KolviEngine::Object::IsTruthy(text))
        text->set_text(ThirdFishName(std::to_string(value)));
}
} // namespace

// Bounds guard for arrays indexed by chair, such as SeatGold and PendingWins. A bad chair is
// logged with the caller's own wording in front, and the caller is expected to give up on false.
bool FishGameData::IsSeat(int32_t chair, std::string_view what)
{
    if (chair >= 0 && chair < kFishSeatCount)
        return true;
    GameCore::LogWithStack(std::string(what) + ": chair " + std::to_string(chair) + " is no seat of the table", kThirdFishTag);
    return false;
}

// Puts the shared play state back to the values of a fresh table. The 0.3 second interval is the
// one ToggleFastFire uses for slow fire, so the two must change together. HalfChairCount is left
// as it was.
void FishGameData::ResetPlay()
{
    SeatGold.fill(0);
    PendingWins.fill(0);
    BulletSpeed = 10;
    RunningBulletId = 0;
    LastBulletId = 0;
    LastFireMultiple = 0;
    LastFireKind = 0;
    LiveLabelCount = 0;
    AutoFire = false;
    FireInterval = 0.3f;
}

// A seat starts at the lowest multiple, one step. The lock icon is looked up by child name here,
// and ShowLockIcon and CheckLockIcon work on the transform found.
void FishSeatView::Start()
{
    lockIcon = get_transform()->Find(ThirdFishName(kLockIconName));
    SetMultiple(MultipleStep);
    LastStarted = this;
}

void FishSeatView::OnDestroy()
{
    // Cleared only when it still points here, so destroying an older view does not wipe out one
    // that started later.
    if (LastStarted == this)
        LastStarted = nullptr;
}

void FishSeatView::SetMultiple(int32_t value)
{
    multiple = value;
    ShowSeatNumber(multipleText.Get(), value);
}

// Shows the amount at once, without looking at pending wins. ShowSeat uses it right after zeroing
// the chair's pending count, when there is nothing to wait for.
void FishSeatView::SetScore(int64_t gold)
{
    score = gold;
    ShowSeatNumber(scoreText.Get(), gold);
}

void FishSeatView::SetName(int32_t seatChair)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (KolviEngine::Object::IsTruthy(nameText.Get()) && game)
        nameText->set_text(sr::Autorelease(sr::String::New(game->GetSeatName(seatChair))));
}

void FishSeatView::ShowPowerIndicator(bool on)
{
    if (KolviEngine::Object::IsTruthy(powerIndicator.Get()))
        powerIndicator->get_gameObject()->SetActive(on);
}

// Chooses between the locally summed score and the server's total. While wins are pending the
// local sum stays, so a total that already contains a win is not shown before its coins arrive.
// Example: 1000 gold, a catch of 50 makes SeatGold 1050 with one win pending; a shot of 10 makes
// SeatGold 1040 and shows 990; AddWin then gives 1040, nothing is pending, and the score is taken
// from SeatGold, also 1040.
void FishSeatView::SettleScore()
{
    FishGameData& data = FishGameData::get_Instance();
    if (FishGameData::IsSeat(chair, "Seat gold"))
    {
        if (data.PendingWins[size_t(chair)] < 1)
        {
            // The count can fall to -1 when a seat is refilled, which zeroes it, while a catch
            // routine for it is still running. Setting it to 0 keeps that late win from cancelling
            // out a later one.
            data.PendingWins[size_t(chair)] = 0;
            score = data.SeatGold[size_t(chair)];
        }
    }
    ShowSeatNumber(scoreText.Get(), score);
}

// FishTableView::Fire stores the server's gold in SeatGold before calling this, because
// SettleScore may replace the local sum with that value straight away.
void FishSeatView::SpendShot(int32_t cost)
{
    score = GameCore::SubtractAmounts<int64_t>(score, cost, "seat gold");
    SettleScore();
}

// The win is taken off the pending count before settling, so the last outstanding win sees a count
// of 0 and lets the display adopt the server's total. One call belongs to one increment made in
// CatchFish.
void FishSeatView::AddWin(int32_t amount)
{
    score = GameCore::AddAmounts<int64_t>(score, amount, "seat gold");
    if (chair >= 0 && chair < kFishSeatCount)
        --FishGameData::get_Instance().PendingWins[size_t(chair)];
    SettleScore();
}

// Style 1 goes with the largest multiple and style 0 with any other. SetStyle changes the cannon's
// state, including the bullet kind, while ShowStyle only plays the matching idle animation, so
// both calls are needed.
void FishSeatView::ApplyStyle(int32_t value)
{
    if (!cannon.Get())
    {
        GameCore::LogWithStack("The seat view has no cannon: its style stays", kThirdFishTag);
        return;
    }
    const int32_t newStyle = IsLargestMultiple(value) ? 1 : 0;
    cannon->SetStyle(newStyle);
    cannon->ShowStyle(newStyle);
}

// Steps up and wraps around past the top. If the step were 10 and the largest 100, 90 would go to
// 100, and 100 would reach 110 and wrap to 10. The cannon's style follows, as it depends on the
// multiple.
void FishSeatView::MultipleUp()
{
    int32_t next = multiple + MultipleStep;
    if (LargestMultiple < next)
        next = MultipleStep;
    SetMultiple(next);
    ApplyStyle(next);
}

// The mirror of MultipleUp: anything that would fall below one step jumps to the largest multiple,
// so the value never reaches 0.
void FishSeatView::MultipleDown()
{
    int32_t next = multiple - MultipleStep;
    if (next < MultipleStep)
        next = LargestMultiple;
    SetMultiple(next);
    ApplyStyle(next);
}

void FishSeatView::ShowSeatChild()
{
    if (const sr::Ref<KolviEngine::Transform> mark = get_transform()->Find(ThirdFishName(kOwnSeatMarkName)))
        mark->get_gameObject()->SetActive(true);
    else
        GameCore::LogWithStack("The seat view has no own-seat mark", kThirdFishTag);
}

// Pins the seat view to the screen's origin corner. The world position is set first so that the
// local position read back is already relative to the parent; the small offset is then added in
// local units and z is flattened to 0.
void FishSeatView::PlaceAtCorner()
{
    FishTablePanel* panel = FishTablePanel::Instance;
    if (!panel || !KolviEngine::Object::IsTruthy(panel->Camera.Get()))
    {
        GameCore::LogWithStack("No table panel camera: the seat view stays", kThirdFishTag);
        return;
    }
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    transform->set_position(panel->Camera->ScreenToWorldPoint({0, 0, 0}));
    KolviEngine::Vector3 local = transform->get_localPosition();
    transform->set_localPosition({local.x + 2.0f, local.y + 0.2f, 0.0f});
}

// Rounds a kind in 0 to 7 up to the odd number of its pair by setting the lowest bit: 4 becomes 5,
// and 5 stays 5. A value outside that range yields the current kind instead.
int32_t Cannon::OddKind(int32_t value, int32_t current)
{
    if (value < 0 || value > 7)
        return current;
    return value | 1;
}

// Tells whether a chair's cannon is drawn turned round for this player. The test flips with the
// own chair's half: with a half count of 2, a rotated index of 1 is far when the own chair is in
// the first half and near when it is not. Without a game controller the answer is near.
bool Cannon::IsFarSide(int32_t seatChair)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!game)
        return false;
    const int32_t half = FishGameData::get_Instance().HalfChairCount;
    const bool mine = game->IsMyChairInFirstHalf();
    const int32_t rotated = game->RotateChair(seatChair);
    return mine ? rotated < half : rotated >= half;
}

// A far cannon is flipped about the x axis, which reverses the sense of z, so its angle is
// negated. An angle of 30 gives (180, 0, -30) on the far side and (0, 0, 30) on the near one.
KolviEngine::Vector3 Cannon::TurnAngles(bool far, float angle)
{
    return far ? KolviEngine::Vector3(180, 0, -angle) : KolviEngine::Vector3(0, 0, angle);
}

// Kinds 1 and 3 are the plain bullets of styles 0 and 1, and 5 and 7 are their power mode forms.
// Going from style 0 to 1 turns 1 into 3 and 5 into 7, so a powered cannon stays powered. Any
// other style value is stored but leaves the kind alone.
void Cannon::SetStyle(int32_t value)
{
    style = value;
    if (value == 0)
        kind = kind == 7 ? 5 : 1;
    else if (value == 1)
        kind = kind == 5 ? 7 : 3;
}

// Only changes what is seen; the style field is SetStyle's job. The early return also keeps value
// within the two entries of kIdleStates that the styles use.
void Cannon::ShowStyle(int32_t value)
{
    if (value != 0 && value != 1)
        return;
    if (!KolviEngine::Object::IsTruthy(barrel.Get()) || !animator)
    {
        GameCore::LogWithStack("The cannon has no barrel animator: style " + std::to_string(value) + " not shown", kThirdFishTag);
        return;
    }
    if (!barrel->get_activeSelf())
        barrel->SetActive(true);
    animator->Play(ThirdFishName(kIdleStates[value]));
}

// The style check guards the index into kFireStates, so SetStyle has to have run with 0 or 1
// before a shot is animated.
void Cannon::PlayFireAnimation()
{
    if (!KolviEngine::Object::IsTruthy(barrel.Get()) || !animator || (style != 0 && style != 1))
    {
        GameCore::LogWithStack("The cannon has no barrel animator or no style: no fire animation", kThirdFishTag);
        return;
    }
    // Off and on again, so the shot's animation starts over.
    if (barrel->get_activeSelf())
        barrel->SetActive(false);
    barrel->SetActive(true);
    animator->Play(ThirdFishName(kFireStates[style]));
}

// Moves the kind to its powered form, 1 to 5 and 3 to 7. Kinds 5 and 7 pass through OddKind
// unchanged, so a second call while the mode is on has no further effect on the kind.
void Cannon::EnterPowerMode()
{
    GameCore::Log("Power mode on", kThirdFishTag);
    PowerMode = true;
    if (seat.Get())
        seat->ShowPowerIndicator(true);
    kind = kind == 3 ? 7 : kind == 1 ? 5 : OddKind(kind, kind);
}

// Reverses EnterPowerMode, 5 to 1 and 7 to 3. The check at the top leaves the kind and the
// indicator alone when the mode was not on.
void Cannon::ExitPowerMode()
{
    if (!PowerMode)
        return;
    PowerMode = false;
    if (seat.Get())
        seat->ShowPowerIndicator(false);
    kind = kind == 5 ? 1 : kind == 7 ? 3 : OddKind(kind, kind);
}

// The scene number may not be known yet when the stage wakes, so it is polled ten times a second
// instead of being read once.
void FishStage::Awake()
{
    Instance = this;
    InvokeRepeating(ThirdFishName(kPollMethod), 0.1f, 0.1f);
}

void FishStage::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

// Waits for CurrentScene to leave -1, the mark for a scene not yet known, then sets up the first
// background and its music. After more than kPollLimit ticks it settles for scene 0, so the table
// is not left without a background.
void FishStage::PollScene()
{
    ++tickCount;
    if (tickCount > kPollLimit)
    {
        tickCount = 0;
        CancelInvoke(ThirdFishName(kPollMethod));
        GameCore::LogWithStack("No table scene within five seconds: the first background", kThirdFishTag);
        CurrentScene = 0;
    }
    if (CurrentScene == -1)
        return;
    // Stops the polling before the setup, since another tick would load a second background over
    // the first.
    CancelInvoke(ThirdFishName(kPollMethod));
    if (const sr::Ref<KolviEngine::Transform> screen = get_transform()->Find(ThirdFishName(kBackgroundPrefix)))
    {
        // Both sizes are cast before dividing, as integer division would turn 1920 / 1080 into 1.
        // The true ratio of about 1.778 gives an x scale of about 1.83, with the 1.03 letting the
        // picture reach slightly past the edges.
        const float aspect = float(KolviEngine::Screen::get_width()) / float(KolviEngine::Screen::get_height());
        screen->set_localScale({aspect * 1.03f, 1.03f, 1.1f});
    }
    currentBackground = LoadBackground(CurrentScene);
    PlaySceneMusic(CurrentScene);
}

// Prefab names count from 1 while scenes count from 0, so scene 0 loads the name ending in 1. An
// index out of range or a prefab that cannot be made falls back to the first background. The
// result is null only if that one fails as well.
sr::Ref<KolviEngine::Transform> FishStage::LoadBackground(int32_t index)
{
    Fishing::PrefabFactory& prefabs = Fishing::PrefabFactory::Instance();
    sr::Ref<KolviEngine::GameObject> object;
    if (index >= 0 && index < 1000)
        object = prefabs.Instantiate(kBackgroundPrefix + std::to_string(index + 1), backgroundParent.Get());
    if (!object)
    {
        GameCore::LogWithStack("No background for scene " + std::to_string(index) + ": the first one", kThirdFishTag);
        index = 0;
        // Callers read CurrentScene again for the music after loading, so correcting it here keeps
        // music and background together.
        CurrentScene = 0;
        object = prefabs.Instantiate(std::string(kBackgroundPrefix) + "1", backgroundParent.Get());
        if (!object)
            return nullptr;
    }
    object->set_name(ThirdFishName(std::to_string(index)));
    object->SetActive(true);
    return object->get_transform();
}

// Brings in the next background over the current one and finishes in OnSceneChangeDone, normally
// when the blink ends. Without a change child or a blink it finishes at once, so done may already
// have run when this returns.
void FishStage::ShowTideScene(int32_t index, std::function<void()> done)
{
    // Set before loading, because LoadBackground may correct it to 0; the other order would
    // overwrite that correction.
    CurrentScene = index;
    incomingBackground = LoadBackground(index);
    // Stored before either way of finishing is taken, as OnSceneChangeDone picks it up from this
    // member.
    m_PendingDone = std::move(done);
    if (KolviEngine::Object::IsTruthy(currentBackground.Get()))
        currentBackground->set_localPosition({0, -0.1f, 0});
    const sr::Ref<KolviEngine::Transform> change =
        incomingBackground ? incomingBackground->Find(ThirdFishName(kChangeChildName)) : nullptr;
    const sr::Ref<GameCore::BlinkEffect> blink =
        incomingBackground ? incomingBackground->GetComponent<GameCore::BlinkEffect>() : nullptr;
    if (!change || !blink)
    {
        GameCore::LogWithStack("The tide's background has no change child or blink: changed at once", kThirdFishTag);
        OnSceneChangeDone();
        return;
    }
    change->get_gameObject()->SetActive(true);
    // The end callback is in place before Begin, so the end of the blink cannot be missed.
    blink->endCallback = GameCore::SimpleCallback::FromLambda([this] { OnSceneChangeDone(); });
    blink->Begin();
    blink->set_enabled(true);
}

// Completes the swap: the new background takes over the old one's place, the old object is
// destroyed, and the fish of the old scene are cleared before the caller's callback runs. The
// callback can therefore start spawning without its fish being swept away.
void FishStage::OnSceneChangeDone()
{
    if (incomingBackground)
    {
        if (KolviEngine::Object::IsTruthy(currentBackground.Get()))
            incomingBackground->set_localPosition(currentBackground->get_localPosition());
        if (const sr::Ref<KolviEngine::Transform> change = incomingBackground->Find(ThirdFishName(kChangeChildName)))
            change->get_gameObject()->SetActive(false);
    }
    // If both references named the same object, destroying the current one would take the new
    // background with it.
    if (KolviEngine::Object::IsTruthy(currentBackground.Get()) && currentBackground.Get() != incomingBackground.Get())
        KolviEngine::Object::Destroy(currentBackground->get_gameObject().Get());
    currentBackground = incomingBackground;
    incomingBackground = nullptr;
    PlaySceneMusic(CurrentScene);
    FishManager::Instance().ClearAll();
    // The callback is moved out of the member before it is called. It may then start another scene
    // change, which stores its own callback, without that one being lost or this one running
    // twice.
    if (const std::function<void()> done = std::exchange(m_PendingDone, nullptr))
        done();
}

// Remembers the scene even when it has no clip. In that case no music call is made, so whatever is
// playing is left as it is.
void FishStage::PlaySceneMusic(int32_t index)
{
    musicScene = index;
    if (index < 0 || size_t(index) >= sceneMusic.size() || !sceneMusic[size_t(index)].Get())
    {
        GameCore::Log("Scene " + std::to_string(index) + " has no music", kThirdFishTag);
        return;
    }
    if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayMusic(sceneMusic[size_t(index)].Get());
}

// Built on first use and shared from then on. Fish, listeners and totals would carry over to the
// next table, which is why Teardown calls Reset.
FishManager& FishManager::Instance()
{
    static FishManager manager;
    return manager;
}

// Hands the visitor event keys paired with callbacks. The callbacks are made once and kept, so
// removing listeners passes the very objects that adding them did. The first slot stands for the
// whole array because the slots are filled together.
template<class Visit>
void FishManager::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    using GameCore::ExpectEvent;
    using GameCore::GameEvent;
    if (!m_Listeners[0])
        m_Listeners = {
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) { OnSpawnList(ExpectEvent<FishSpawnEvent>(event).Records); }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) { OnCatch(ExpectEvent<FishCatchEvent>(event).Value); }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) { OnBombCaught(ExpectEvent<FishBombEvent>(event).Value); }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) { OnMultiCatch(ExpectEvent<FishMultiCatchEvent>(event).Value); }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) { OnBurst(ExpectEvent<FishBurstEvent>(event).Value); }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent>) { UnfreezeAll(); }),
        };
    // The order must match the callbacks above, since the two arrays are paired by index.
    const FishEventKind keys[] = {FishEventKind::SpawnList, FishEventKind::Catch,   FishEventKind::Bomb,
                                  FishEventKind::MultiCatch, FishEventKind::Burst, FishEventKind::Unfreeze};
    for (size_t i = 0; i < std::size(keys); ++i)
        visit(keys[i], m_Listeners[i]);
}

void FishManager::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void FishManager::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

// Returns the singleton to an empty table. The running win and the catch counts belong to one stay
// at the table, so they are cleared along with the fish and the listeners.
void FishManager::Reset()
{
    ClearAll();
    runningWin = 0;
    RemoveListeners();
    catchCounts.fill(0);
}

// Null is dropped here so that creation results can be passed in unchecked. GetFish relies on
// this, as it reads the id of the listed fish without a null check.
void FishManager::AddFish(Fish* fish)
{
    if (fish)
        m_Fish.emplace_back(fish);
}

// Releases the own cannon's lock before the fish leaves the list, so the cannon does not go on
// aiming at a fish that is no longer in play. Entries are matched by object, not by id.
void FishManager::RemoveFish(Fish* fish)
{
    FishTableView* view = FishTableView::Instance;
    if (view && view->OwnCannon.Get() && view->OwnCannon->lockTarget.Get() == fish)
        view->OwnCannon->lockTarget = nullptr;
    std::erase_if(m_Fish, [fish](const sr::Ref<Fish>& other) { return other.Get() == fish; });
}

// Linear search that returns the first match, or null for an id that is not on the table. Callers
// must expect null, since a message can name a fish that is already gone.
sr::Ref<Fish> FishManager::GetFish(int32_t id) const
{
    for (const sr::Ref<Fish>& fish : m_Fish)
        if (fish->id == id)
            return fish;
    return nullptr;
}

void FishManager::ClearAll()
{
    GameCore::Log("Clearing " + std::to_string(m_Fish.size()) + " fish", kThirdFishTag);
    // Released from a copy: a release may reach back into the list.
    const sr::Vector<sr::Ref<Fish>> fish = std::move(m_Fish);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    m_Fish.clear();
    // Hit shapes are kept by list position, so they mean nothing once the list has been emptied.
    m_HitShapes.Forget();
    for (const sr::Ref<Fish>& one : fish)
        if (KolviEngine::Object::IsTruthy(one.Get()))
            one->Release();
}

// Walks the list itself and not a copy, unlike ClearAll, so Freeze must not add or remove fish.
// The same holds for Unfreeze and RushOut in the two methods below.
void FishManager::FreezeAll()
{
    for (const sr::Ref<Fish>& fish : m_Fish)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            fish->Freeze();
}

void FishManager::UnfreezeAll()
{
    for (const sr::Ref<Fish>& fish : m_Fish)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            fish->Unfreeze();
}

void FishManager::RushAll()
{
    for (const sr::Ref<Fish>& fish : m_Fish)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            fish->RushOut();
}

// Shows a small copy of the locked fish beside the seat. Old copies are destroyed, a new one is
// built under the holder, its renderers are lifted above their surroundings, and CheckLockIcon is
// started to hide the icon once the lock ends.
void FishSeatView::ShowLockIcon(int32_t fishKind, int32_t fishSubKind)
{
    if (!KolviEngine::Object::IsTruthy(lockIcon.Get()))
    {
        GameCore::LogWithStack("The seat view has no lock icon", kThirdFishTag);
        return;
    }
    const sr::Ref<KolviEngine::Transform> holder = lockIcon->Find(ThirdFishName(kIconHolderName));
    if (!holder)
    {
        GameCore::LogWithStack("The lock icon has no icon holder", kThirdFishTag);
        return;
    }
    // Counts down so that the remaining indices stay right even if a child leaves the holder as it
    // is destroyed.
    for (int32_t i = holder->get_childCount() - 1; i >= 0; --i)
        KolviEngine::Object::Destroy(holder->GetChild(i)->get_gameObject().Get());
    // The copy is only a picture: it gets id 0 and is not added to the manager's list here.
    const sr::Ref<Fish> icon = Fish::Create(0, fishKind, fishSubKind, holder.Get(), lockIcon->get_position());
    if (!icon)
        return;
    const sr::Ref<KolviEngine::Transform> transform = icon->get_transform();
    if (fishKind == Fish::kGroupKind)
        if (const sr::Ref<KolviEngine::Transform> child = transform->Find(ThirdFishName(kGroupChildName)))
            if (const sr::Ref<KolviEngine::SpriteRenderer> sprite = child->GetComponent<KolviEngine::SpriteRenderer>())
                sprite->set_color(KolviEngine::Color::get_red());
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, float(icon->size), float(icon->size)});
    transform->set_localEulerAngles({0, 0, 0});
    lockIcon->get_gameObject()->SetActive(true);
    const sr::Ref<sr::List<sr::Ref<KolviEngine::Renderer>>> renderers = sr::New<sr::List<sr::Ref<KolviEngine::Renderer>>>();
    icon->get_gameObject()->GetComponentsInChildren<KolviEngine::Renderer>(true, renderers.Get());
    // Adding the same amount keeps the order among the fish's own parts: orders 2 and 3 become 10
    // and 11.
    for (int32_t i = 0; i < renderers->Count(); ++i)
        (*renderers)[i]->set_sortingOrder((*renderers)[i]->get_sortingOrder() + 8);
    // Cancelled first so that locking again restarts the one check instead of stacking a second on
    // top.
    CancelInvoke(ThirdFishName(kCheckLockMethod));
    InvokeRepeating(ThirdFishName(kCheckLockMethod), 0.1f, 0.1f);
}

// Runs ten times a second while the icon is shown. Once the cannon or its live target is gone it
// hides the icon and ends its own polling, so code that drops a lock need not touch the icon.
void FishSeatView::CheckLockIcon()
{
    if (cannon.Get() && cannon->lockTarget.Get() && KolviEngine::Object::IsTruthy(cannon->lockTarget.Get()))
        return;
    if (KolviEngine::Object::IsTruthy(lockIcon.Get()))
        lockIcon->get_gameObject()->SetActive(false);
    CancelInvoke(ThirdFishName(kCheckLockMethod));
}

// Builds the cannon prefab under a seat view and wires it up, returning null if any step fails.
// The seat view's chair must already be set, because it decides both whether this is the own
// cannon and which way it faces.
sr::Ref<Cannon> Cannon::Create(int32_t prefabNumber, FishSeatView* seatView)
{
    if (!seatView)
        return nullptr;
    const std::string name = kPrefabPrefix + std::to_string(prefabNumber);
    const sr::Ref<KolviEngine::GameObject> object = Fishing::PrefabFactory::Instance().Instantiate(name, seatView->get_transform().Get());
    if (!object)
        return nullptr;
    object->set_name(ThirdFishName(name));
    object->SetActive(true);
    const sr::Ref<Cannon> made = object->GetComponent<Cannon>();
    if (!made)
    {
        GameCore::LogWithStack("The prefab " + name + " carries no cannon", kThirdFishTag);
        // An object without the component would stay on the seat as a dead picture, so it is
        // removed before giving up.
        KolviEngine::Object::Destroy(object.Get());
        return nullptr;
    }
    // Assigned before the facing is worked out below, as IsFarSeat reads the chair through this
    // field.
    made->seat = seatView;
    // A prefab without a barrel still gives a cannon. It can turn and shoot, and the animation
    // methods log the absence and return.
    if (const sr::Ref<KolviEngine::Transform> barrelChild = made->get_transform()->Find(ThirdFishName(kBarrelName)))
    {
        made->barrel = barrelChild->get_gameObject();
        made->animator = barrelChild->GetComponent<KolviEngine::Animator>();
    }
    made->isOwn = false;
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (game && seatView->chair == game->get_MyChair())
    {
        if (FishTableView* view = FishTableView::Instance)
            view->OwnCannon = made;
        made->isOwn = true;
        // Only the own cannon follows its lock between shots; others are turned when their shots
        // arrive.
        made->InvokeRepeating(ThirdFishName(kFollowMethod), 1.0f, 0.1f);
    }
    made->get_transform()->set_localEulerAngles(made->IsFarSeat() ? KolviEngine::Vector3(0, 0, 180) : KolviEngine::Vector3(0, 0, 0));
    return made;
}

// A cannon without a seat counts as near.
bool Cannon::IsFarSeat() const { return seat.Get() && IsFarSide(seat->chair); }

namespace
{
void PlayCannonSound(Cannon& cannon)
{
    if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists() && cannon.fireSound.Get())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(cannon.fireSound.Get(), false,
                                                                                                 Cannon::kFireVolume);
}

// Covers a null pointer and a fish the engine has already destroyed while a reference remained. It
// does not look at the dead flag, so code that must skip caught fish has to test that as well.
bool IsLiveFish(Fish* fish) { return fish && KolviEngine::Object::IsTruthy(fish); }
} // namespace

// Serves two cases. With a record it replays a shot reported by the server, at the multiple and
// angle given there. Without one it is the player's own shot: the cannon turns, the gold is
// checked, the bullet is created at once and the request is sent without waiting for an answer.
void Cannon::Fire(const FishRecord33* shot, const KolviEngine::Vector3& towards)
{
    using KolviEngine::Vector3;
    if (shot && shot->Mirrored)
    {
        FireMirrored(*shot, towards);
        return;
    }
    const bool far = IsFarSeat();
    aim = towards.get_normalized();
    float angle = FishScreenMath::SignedAngle(aim, {0, 1, 0}, {1, 0, 0});
    const Vector3 at = get_transform()->get_position();
    FishManager& manager = FishManager::Instance();
    if (shot)
    {
        lockTarget = manager.GetFish(shot->LockedFishId);
        if (IsLiveFish(lockTarget.Get()))
        {
            if (seat.Get())
                seat->ShowLockIcon(lockTarget->kind, lockTarget->subKind);
            const Vector3 fishAt = lockTarget->get_transform()->get_position();
            // The fish's z is replaced by the cannon's, so the direction lies flat in the cannon's
            // plane and depth does not distort the angle.
            const Vector3 direction = (Vector3(fishAt.x, fishAt.y, at.z) - at).get_normalized();
            // A far cannon is turned round, so its angle is measured from straight down instead of
            // straight up.
            angle = far ? FishScreenMath::SignedAngle(direction, {0, -1, 0}, {-1, 0, 0})
                        : FishScreenMath::SignedAngle(direction, {0, 1, 0}, {1, 0, 0});
        }
        else
            angle = shot->Angle * kWireAngleDivisor;
        const int32_t newStyle = FishSeatView::IsLargestMultiple(shot->Multiple) ? 1 : 0;
        if (seat.Get())
            seat->SetMultiple(shot->Multiple);
        ShowStyle(newStyle);
        // The style is set before the animation and the bullet, since PlayFireAnimation picks its
        // state by style and the bullet takes the kind that SetStyle may have changed.
        SetStyle(newStyle);
        PlayFireAnimation();
        PlayCannonSound(*this);
        Bullet::Create(this, kind, shot->BulletId, kind, angle);
    }
    else if (manager.lockEnabled)
    {
        // With locking on and no live target the own shot is given up before the cannon turns or
        // any bullet id is used.
        if (!IsLiveFish(lockTarget.Get()))
            return;
        const Vector3 point = lockTarget->AimPosition();
        angle = FishScreenMath::SignedAngle((Vector3(point.x, point.y, at.z) - at).get_normalized(), {0, 1, 0}, {1, 0, 0});
    }
    get_transform()->set_localEulerAngles(TurnAngles(far, angle));
    // A replayed shot ends here, as does a call on another seat's cannon; what follows spends the
    // player's own gold.
    if (!isOwn || shot)
        return;
    // The own cannon's seat is the own chair's (`Create`).
    FishGameData& data = FishGameData::get_Instance();
    const sr::Ref<GameController> game = GameController::get_Instance();
    const int32_t ownChair = seat.Get() ? seat->chair : -1;
    // The -1 used for a cannon without a seat is rejected by this check, so seat may be
    // dereferenced below.
    if (!FishGameData::IsSeat(ownChair, "Own shot") || !game)
        return;
    // Compares with the server's total, not the number shown, which may still lack pending wins.
    // Gold equal to the multiple is enough: 100 covers a shot of 100, and 99 brings up the tip.
    // Nothing is deducted here; that happens when the server reports the shot.
    const int64_t gold = data.SeatGold[size_t(ownChair)];
    if (gold < seat->multiple)
    {
        if (FishTablePanel* panel = FishTablePanel::Instance)
            panel->ShowShotTip();
        else
            GameCore::LogWithStack("The own gold does not cover the shot", kThirdFishTag);
        return;
    }
    PlayFireAnimation();
    PlayCannonSound(*this);
    // Raised before use so that the bullet on screen and the request to the server carry the same
    // id. After ResetPlay the first shot is number 1.
    ++data.RunningBulletId;
    Bullet::Create(this, kind, data.RunningBulletId, kind, angle);
    // Kept for CatchRoutine, which rates a win against the multiple last fired.
    data.LastFireMultiple = seat->multiple;
    data.LastFireKind = kind;
    // A lock id of 0 tells the server that the shot has no locked fish.
    const FishRecord21 request{kind, DegreesToWireAngle(angle), seat->multiple,
                               IsLiveFish(lockTarget.Get()) ? lockTarget->id : 0, data.RunningBulletId, 0};
    game->SendFire(request);
}

// Replays a shot whose record is marked mirrored. The cannon's turn and the bullet's angle are
// worked out separately, and the bullet is given an extra half turn for one side of the table.
void Cannon::FireMirrored(const FishRecord33& shot, const KolviEngine::Vector3& towards)
{
    aim = towards.get_normalized();
    const float a = shot.Angle * kWireAngleDivisor;
    const int32_t newStyle = FishSeatView::IsLargestMultiple(shot.Multiple) ? 1 : 0;
    ShowStyle(newStyle);
    SetStyle(newStyle);
    PlayFireAnimation();
    PlayCannonSound(*this);
    const sr::Ref<GameController> game = GameController::get_Instance();
    const int32_t half = FishGameData::get_Instance().HalfChairCount;
    const int32_t seatChair = seat.Get() ? seat->chair : shot.Chair;
    int32_t r = seatChair;
    float bulletAngle = a;
    if (game && game->IsMyChairInFirstHalf())
    {
        r = game->RotateChair(seatChair);
        // With a wire angle of 30 and a half count of 2, view 1 fires its bullet at 30 and view 3
        // at 210. In the other branch the halves swap: chair 1 gives 210 and chair 3 gives 30.
        bulletAngle = r < half ? a : a + 180;
        get_transform()->set_localEulerAngles({180, 0, -a});
    }
    else
    {
        bulletAngle = r < half ? a + 180 : a;
        get_transform()->set_localEulerAngles({0, 0, a});
    }
    Bullet::Create(this, kind, shot.BulletId, shot.ReportValue, bulletAngle);
    FishTablePanel* panel = FishTablePanel::Instance;
    // At this point r is a view index, already rotated where needed, so it goes straight to
    // SeatViewAt; SeatViewOfChair would rotate it again.
    if (FishSeatView* seatView = panel ? panel->SeatViewAt(r) : nullptr)
        seatView->SetMultiple(shot.Multiple);
}

// Keeps the own cannon on its locked fish between shots and stretches the lock line to reach it.
// When the target is gone, the line is hidden on the next run.
void Cannon::FollowLockTarget()
{
    using KolviEngine::Vector3;
    const bool locked = isOwn && IsLiveFish(lockTarget.Get());
    if (locked)
    {
        const Vector3 at = get_transform()->get_position();
        Vector3 point = lockTarget->AimPosition();
        point.z = at.z;
        const float angle = FishScreenMath::SignedAngle((point - at).get_normalized(), {0, 1, 0}, {1, 0, 0});
        get_transform()->set_localEulerAngles({0, 0, angle});
        if (KolviEngine::Object::IsTruthy(lockLine.Get()))
        {
            const float dx = point.x - at.x, dy = point.y - at.y;
            lockLine->get_gameObject()->SetActive(true);
            // The fill is the flat distance as a share of the line's full length: offsets of 3 and
            // 4 give a distance of 5, divided by kLockLineLength.
            lockLine->set_fillAmount(std::sqrt(dx * dx + dy * dy) / kLockLineLength);
        }
    }
    else if (KolviEngine::Object::IsTruthy(lockLine.Get()))
        lockLine->get_gameObject()->SetActive(false);
}

// Works as in FishManager: the callbacks are built once, and the same objects are used for adding
// and removing.
template<class Visit>
void FishTableView::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    using GameCore::ExpectEvent;
    using GameCore::GameEvent;
    if (!m_Listeners[0])
        m_Listeners = {
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) {
                const GameCore::UserSatEvent& sat = ExpectEvent<GameCore::UserSatEvent>(event);
                OnUserSat(sat.UserId, sat.TableId, sat.Chair);
            }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) {
                const GameCore::UserStoodEvent& stood = ExpectEvent<GameCore::UserStoodEvent>(event);
                OnUserLeft(stood.TableId, stood.Chair);
            }),
            EventCallback::FromLambda([this](sr::Ref<GameEvent> event) {
                // The record lives inside the event, so the pointer passed on is good only during
                // this call and Fire must not keep it.
                const FishRecord33& shot = ExpectEvent<FishShotEvent>(event).Value;
                Fire(shot.Chair, &shot);
            }),
        };
    visit(GameCore::EventId::UserSat, m_Listeners[0]);
    visit(GameCore::EventId::UserStood, m_Listeners[1]);
    visit(FishEventKind::Shot, m_Listeners[2]);
}

void FishTableView::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void FishTableView::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void FishTableView::Wake()
{
    Instance = this;
    if (const sr::Ref<GameController> game = GameController::get_Instance())
        game->ResetTable(false);
}

void FishTableView::Start()
{
    Open(get_transform()->get_parent().Get());
}

void FishTableView::Update()
{
    AutoFireStep(KolviEngine::Time::get_deltaTime());
}

// Teardown comes first, while Instance is still set, because RemoveFish reads it to release the
// own cannon's lock.
void FishTableView::OnDestroy()
{
    Teardown();
    if (Instance == this)
        Instance = nullptr;
}

// Opens the table in order: enter the game, create the interface, register listeners, then fill
// the seats already taken. ShowSeat finds its views through FishTablePanel::Instance, so it has to
// wait until the panel is awake.
void FishTableView::Open(KolviEngine::Transform* interfaceParent)
{
    FishGameData::get_Instance().PendingWins = {};
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!game)
    {
        GameCore::LogWithStack("No game controller: the table does not open", kThirdFishTag);
        return;
    }
    game->Enter();
    for (const char* name : kInterfacePrefabs)
        Fishing::PrefabFactory::Instance().Instantiate(name, interfaceParent);
    FishFireInput::Instance()->StartWaiting();
    FishManager::Instance().AddListeners();
    TideDirector::Instance().RegisterEvents();
    AddListeners();
    const std::vector<bool> taken = game->GetOccupiedFlags();
    // Bounded by both the list and the seat count, so a longer or shorter list from the game does
    // no harm to the seat arrays.
    for (size_t chair = 0; chair < taken.size() && chair < size_t(kFishSeatCount); ++chair)
        if (taken[chair])
            ShowSeat(int32_t(chair));
    KolviEngine::Screen::set_sleepTimeout(-1);
}

// Users the game does not know and users at other tables are ignored; only a seat at the player's
// own table is shown.
void FishTableView::OnUserSat(int32_t userId, int32_t tableId, int32_t chair)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!game || !game->GetPlayerByUserId(userId))
        return;
    const sr::Ref<GameCore::IUserInfo> me = game->GetMyPlayer();
    if (!me || tableId != int32_t(me->get_TableId()))
        return;
    GameCore::Log("User " + std::to_string(userId) + " sat at chair " + std::to_string(chair), kThirdFishTag);
    ShowSeat(chair);
}

// Maps the chair to a view in the same way as SeatViewOfChair. If the chair is the player's own,
// HideSeat finds the own cannon there and goes on to leave the table.
void FishTableView::OnUserLeft(int32_t tableId, int32_t chair)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    const sr::Ref<GameCore::IUserInfo> me = game ? game->GetMyPlayer() : nullptr;
    if (!me || tableId != int32_t(me->get_TableId()) || !FishGameData::IsSeat(chair, "User left"))
        return;
    FishGameData::get_Instance().PendingWins[size_t(chair)] = 0;
    const int32_t index = game->IsMyChairInFirstHalf() ? game->RotateChair(chair) : chair;
    HideSeat(index);
    GameCore::Log("Chair " + std::to_string(chair) + " left, seat view " + std::to_string(index), kThirdFishTag);
}

// Fills a seat view for a player. An out-of-range chair stops at the first check, because
// SeatViewOfChair returns null for it, so the array writes further down have a valid index.
void FishTableView::ShowSeat(int32_t chair)
{
    FishSeatView* seatView = FishTablePanel::SeatViewOfChair(chair);
    if (!KolviEngine::Object::IsTruthy(seatView))
    {
        GameCore::LogWithStack("No seat view for chair " + std::to_string(chair), kThirdFishTag);
        return;
    }
    // An active view means the seat is already filled. The initial fill in Open and a sit event
    // can both name one chair, and a second pass would create another cannon.
    if (seatView->get_gameObject()->get_activeSelf())
    {
        GameCore::Log("The seat of chair " + std::to_string(chair) + " is already shown", kThirdFishTag);
        return;
    }
    const sr::Ref<GameController> game = GameController::get_Instance();
    const sr::Ref<GameCore::IUserInfo> player = game ? game->GetPlayer(chair) : nullptr;
    if (!player)
        return;
    if (chair == game->get_MyChair())
        seatView->ShowSeatChild();
    // Set before Cannon::Create, which compares it with the own chair and takes the cannon's
    // facing from it.
    seatView->chair = chair;
    seatView->get_gameObject()->SetActive(true);
    FishGameData& data = FishGameData::get_Instance();
    // The server total and the shown score start from the same balance with nothing pending, so
    // the first SettleScore has a sound value to fall back on.
    data.SeatGold[size_t(chair)] = player->get_Balance();
    data.PendingWins[size_t(chair)] = 0;
    seatView->SetScore(player->get_Balance());
    seatView->SetName(chair);
    seatView->cannon = Cannon::Create(3, seatView);
}

// Takes a view index, not a chair; OnUserLeft has done the mapping.
void FishTableView::HideSeat(int32_t viewIndex)
{
    FishTablePanel* panel = FishTablePanel::Instance;
    if (!panel || viewIndex < 0 || viewIndex >= kFishSeatCount)
    {
        GameCore::LogWithStack("No seat view " + std::to_string(viewIndex) + " to hide", kThirdFishTag);
        return;
    }
    FishSeatView* seatView = panel->SeatViewAt(viewIndex);
    if (!KolviEngine::Object::IsTruthy(seatView))
        return;
    // This reference keeps the cannon reachable after the seat's field is cleared, for the destroy
    // and for the comparison with the own cannon.
    const sr::Ref<Cannon> cannon = seatView->cannon;
    seatView->cannon = nullptr;
    seatView->get_gameObject()->SetActive(false);
    if (KolviEngine::Object::IsTruthy(cannon.Get()))
    {
        KolviEngine::Object::Destroy(cannon->get_gameObject().Get());
        // Losing the own cannon means the player no longer has a seat, so the whole table is left.
        if (cannon.Get() == OwnCannon.Get())
        {
            OwnCannon = nullptr;
            GameCore::LogWithStack("The own cannon is gone: leaving the table", kThirdFishTag);
            Leave();
        }
    }
}

void FishTableView::Teardown()
{
    RemoveListeners();
    FishManager::Instance().Reset();
}

// Listeners and fish go before the game exits, so events raised while leaving find no table to act
// on.
void FishTableView::Leave()
{
    Teardown();
    if (const sr::Ref<GameController> game = GameController::get_Instance())
        game->Exit();
}

// Entry point for reported shots, which carry a record, and for local shots, which carry null and
// aim at the pointer. A report for the own chair only updates the gold, as its bullet is already
// flying.
void FishTableView::Fire(int32_t chair, const FishRecord33* shot)
{
    using KolviEngine::Vector3;
    if (!FishGameData::IsSeat(chair, "Fish shot"))
        return;
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!game || !game->GetMyPlayer())
    {
        GameCore::LogWithStack("No own player: the shot is dropped", kThirdFishTag);
        return;
    }
    FishSeatView* seatView = FishTablePanel::SeatViewOfChair(chair);
    if (!seatView)
    {
        GameCore::LogWithStack("No seat view for chair " + std::to_string(chair) + ": the shot is dropped", kThirdFishTag);
        return;
    }
    Vector3 direction(0, 0, 0);
    if (shot)
    {
        // Stored before SpendShot, which may show this total at once when no win is pending.
        FishGameData::get_Instance().SeatGold[size_t(chair)] = shot->Gold;
        seatView->SpendShot(shot->Multiple);
        // The own shot was fired when it was made.
        if (shot->Chair == game->get_MyChair())
            return;
    }
    else
    {
        FishTablePanel* panel = FishTablePanel::Instance;
        if (!panel || !KolviEngine::Object::IsTruthy(panel->Camera.Get()) || !seatView->cannon.Get())
        {
            GameCore::LogWithStack("No panel camera or no cannon: the local shot is dropped", kThirdFishTag);
            return;
        }
        // The pointer's ray must hit a collider to give a point to aim at; without a hit there is
        // no shot.
        KolviEngine::RaycastHit hit{};
        if (!KolviEngine::Physics::Raycast(panel->Camera->ScreenPointToRay(KolviEngine::Input::get_mousePosition()), hit))
            return;
        const Vector3 point = hit.get_point();
        const Vector3 at = seatView->cannon->get_transform()->get_position();
        direction = (Vector3(point.x, point.y, at.z) - at).get_normalized();
        // Done before the cannon fires, because with locking on the cannon needs a live target.
        // During automatic fire the pointer does not change the lock.
        if (!FishGameData::get_Instance().AutoFire)
            FishManager::Instance().LockOnAt(seatView, point.x, point.y);
    }
    if (!seatView->cannon.Get())
    {
        GameCore::LogWithStack("The seat of chair " + std::to_string(chair) + " has no cannon: the shot is dropped", kThirdFishTag);
        return;
    }
    seatView->cannon->Fire(shot, direction);
}

// Adds up frame time while automatic fire is on and there are fish, and shoots once the interval
// is passed. With 0.125 second frames and an interval of 0.3 the sum goes 0.125, 0.25, 0.375, so
// the third frame fires; the extra 0.075 is dropped by the reset to 0.
void FishTableView::AutoFireStep(float seconds)
{
    if (!FishGameData::get_Instance().AutoFire || !FishManager::Instance().HasFish())
        return;
    AutoFireTimer += seconds;
    if (AutoFireTimer <= FishGameData::get_Instance().FireInterval)
        return;
    const sr::Ref<GameController> game = GameController::get_Instance();
    // Without a game the chair is -1, which Fire rejects. The timer restarts whether or not a shot
    // came of it, so a refused shot is tried again only after a full interval.
    Fire(game ? game->get_MyChair() : -1, nullptr);
    AutoFireTimer = 0;
}

namespace
{
void ShowAll(const sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>>& marks, bool on)
{
    if (!marks)
        return;
    for (const sr::Ref<KolviEngine::GameObject>& mark : *marks)
        if (KolviEngine::Object::IsTruthy(mark.Get()))
            mark->SetActive(on);
}
} // namespace

void FishTablePanel::Awake()
{
    Instance = this;
    GameCore::BindButton<&FishTablePanel::ShowCatchSummary>(catchesButton.Get(), this);
    GameCore::BindButton<&FishTablePanel::ShowRoomPanel>(roomButton.Get(), this);
}

void FishTablePanel::ShowCatchSummary()
{
    FishCatchSummaryPanel::Show();
}

void FishTablePanel::ShowRoomPanel()
{
    FishRoomPanel::Show();
}

// Pushes the panel's own toggles into the shared state, so that the manager and the automatic fire
// step agree with what the panel holds from the start.
void FishTablePanel::Start()
{
    Instance = this;
    FishManager::Instance().lockEnabled = lockOn;
    FishGameData::get_Instance().AutoFire = autoFire;
    AddListeners();
}

void FishTablePanel::OnDestroy()
{
    RemoveListeners();
    if (Instance == this)
        Instance = nullptr;
}

// Takes a screen place, not a chair. A missing list or an index outside it gives null, which
// callers must handle.
FishSeatView* FishTablePanel::SeatViewAt(int32_t index) const
{
    if (!SeatViews || index < 0 || index >= SeatViews->Count())
        return nullptr;
    return (*SeatViews)[index].Get();
}

// The two callbacks are made together, so m_OnSwitch alone tells whether they exist.
// RemoveListeners uses the same test and does nothing if they were never made.
void FishTablePanel::AddListeners()
{
    if (!m_OnSwitch)
    {
        m_OnSwitch = GameCore::EventCallback::FromLambda(
            [this](sr::Ref<GameCore::GameEvent> event) { OnSwitch(GameCore::ExpectEvent<FishPanelSwitchEvent>(event).Value); });
        m_OnNotice = GameCore::EventCallback::FromLambda(
            [this](sr::Ref<GameCore::GameEvent> event) { OnNotice(GameCore::ExpectEvent<FishAnnouncementEvent>(event).Value); });
    }
    GameCore::AddSceneListeners([this](auto visit) {
        visit(FishEventKind::PanelSwitch, m_OnSwitch);
        visit(FishEventKind::Notice, m_OnNotice);
    });
}

void FishTablePanel::RemoveListeners()
{
    if (m_OnSwitch)
        GameCore::RemoveSceneListeners([this](auto visit) {
            visit(FishEventKind::PanelSwitch, m_OnSwitch);
            visit(FishEventKind::Notice, m_OnNotice);
        });
}

// Builds the notice line from the table number, the two texts and the amount. The fields are
// copied to locals first because members of a packed record may be misaligned.
std::u16string FishTablePanel::NoticeText(const FishTextRecord& record)
{
    // Copied out of the packed record before use.
    const int32_t number = record.Number;
    const int64_t amount = record.Amount;
    int8_t text[sizeof(record.Text)];
    int8_t name[sizeof(record.Name)];
    std::memcpy(text, record.Text, sizeof(text));
    std::memcpy(name, record.Name, sizeof(name));
    // Tables count from 0 in the record and from 1 on screen, so 4 is shown as 5. Widening before
    // the addition keeps the largest int32 value from overflowing.
    const std::string table = std::to_string(int64_t(number) + 1);
    const std::string won = std::to_string(amount);
    return u"Table " + std::u16string(table.begin(), table.end()) + u": " + GamePlatform::MessageSerializer::BytesToString(text) +
           u" " + GamePlatform::MessageSerializer::BytesToString(name) + u" " + std::u16string(won.begin(), won.end());
}

// Notices wait in arrival order. When the queue is full the new one is dropped and those already
// waiting keep their place.
void FishTablePanel::OnNotice(const FishTextRecord& record)
{
    if (noticeQueue.size() >= kMostWaitingNotices)
    {
        GameCore::LogWithStack("Too many notices waiting: one dropped", kThirdFishTag);
        return;
    }
    noticeQueue.push_back(record);
    ShowNextNotice();
}

// Shows one notice at a time; OnNoticeDone calls back here, so the queue drains itself without a
// timer.
void FishTablePanel::ShowNextNotice()
{
    if (noticeShowing || noticeQueue.empty())
        return;
    // The text is built before the pop, as the reference to the front record dies with it.
    const std::u16string line = NoticeText(noticeQueue.front());
    noticeQueue.pop_front();
    const sr::Ref<GameHall::Tweens::TweenPosition> tween =
        KolviEngine::Object::IsTruthy(noticeObject.Get()) ? noticeObject->GetComponent<GameHall::Tweens::TweenPosition>() : nullptr;
    const sr::Ref<KolviEngine::Transform> child =
        tween ? noticeObject->get_transform()->Find(ThirdFishName(kNoticeTextName)) : nullptr;
    const sr::Ref<KolviEngine::UI::Text> text = child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
    if (!text)
    {
        GameCore::LogWithStack("The panel has no notice line with a text and a position tween", kThirdFishTag);
        // Without a usable notice line no waiting notice could be shown either, so the queue is
        // emptied instead of filling up.
        noticeQueue.clear();
        return;
    }
    noticeShowing = true;
    noticeObject->SetActive(true);
    const sr::Ref<sr::String> shown = sr::String::New(line);
    text->set_text(shown.Get());
    // Read after the new text is set, because the preferred width has to be that of this line. The
    // end point lies a lead plus the text's width to the left of the start, so longer lines travel
    // further.
    tween->endPosition = {tween->startPosition.x - kNoticeLead - text->get_preferredWidth(), 0, 0};
    tween->ResetToStart();
    tween->KillTween();
    tween->SetOnComplete([this] { OnNoticeDone(); });
    // Dividing by a fixed speed makes the time grow with the end point's distance from 0, so long
    // notices are not rushed.
    tween->duration = std::fabs(tween->endPosition.x) / kNoticeSpeed;
    tween->PlayForward();
}

void FishTablePanel::OnNoticeDone()
{
    if (KolviEngine::Object::IsTruthy(noticeObject.Get()))
        noticeObject->SetActive(false);
    // Cleared before asking for the next notice, which would otherwise return at once.
    noticeShowing = false;
    ShowNextNotice();
}

void FishTablePanel::OnSwitch(int32_t value)
{
    if (KolviEngine::Object::IsTruthy(switchObject.Get()))
        switchObject->SetActive(value == 1);
    else
        GameCore::LogWithStack("The panel has no switch object", kThirdFishTag);
}

void FishTablePanel::HideLockHint()
{
    if (KolviEngine::Object::IsTruthy(lockHint.Get()))
        lockHint->SetActive(false);
}

// A NaN has to be caught first, since clamp's comparisons are false for it and would let it
// through. Otherwise 1.4 becomes 1 and -0.2 becomes 0.
float FishTablePanel::SliderVolume(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void FishTablePanel::SetEffectVolume(float value)
{
    GameCore::GameSoundManager::SetInstanceEffectVolume(SliderVolume(value));
}

void FishTablePanel::SetMusicVolume(float value)
{
    GameCore::GameSoundManager::SetInstanceMusicVolume(SliderVolume(value));
}

// Turning the lock off also drops the own cannon's target. The lock line and the seat's icon then
// disappear by themselves, at the next runs of FollowLockTarget and CheckLockIcon.
void FishTablePanel::ToggleLock()
{
    lockOn = !lockOn;
    FishManager::Instance().lockEnabled = lockOn;
    ShowAll(lockMarks, lockOn);
    if (lockOn)
        return;
    HideLockHint();
    if (FishTableView* view = FishTableView::Instance; view && view->OwnCannon.Get())
        view->OwnCannon->lockTarget = nullptr;
}

// Halves the time between automatic shots, from 0.3 to 0.15 seconds, and back. The bullet speed is
// 10 in both modes.
void FishTablePanel::ToggleFastFire()
{
    fastFire = !fastFire;
    ShowAll(fastFireMarks, fastFire);
    FishGameData& data = FishGameData::get_Instance();
    data.FireInterval = fastFire ? 0.15f : 0.3f;
    data.BulletSpeed = 10;
}

void FishTablePanel::ToggleAutoFire()
{
    autoFire = !autoFire;
    ShowAll(autoFireMarks, autoFire);
    FishGameData::get_Instance().AutoFire = autoFire;
}

// Maps a server chair to the view that shows it, rotating when the own chair is in the first half.
// OnUserLeft and FireMirrored do the same mapping themselves, so a change here must be made there
// too.
FishSeatView* FishTablePanel::SeatViewOfChair(int32_t chair)
{
    FishTablePanel* panel = Instance;
    if (!panel || !FishGameData::IsSeat(chair, "Seat view"))
        return nullptr;
    const sr::Ref<GameController> game = GameController::get_Instance();
    const int32_t index = game && game->IsMyChairInFirstHalf() ? game->RotateChair(chair) : chair;
    return panel->SeatViewAt(index);
}

namespace
{
// Plays out a catch over time: coins and score popup after the first delay, the gold on the seat
// after the second. The parameters are taken by value because the routine goes on after its caller
// has returned, when references would dangle.
sr::Enumerator CatchRoutine(sr::Ref<FishSeatView> seatView, int64_t score, int32_t chair, KolviEngine::Vector3 at)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(FishTablePanel::kCoinDelay);
    CoinSpray::Instance().Spawn(seatView.Get(), score, at);
    FishScorePopup::Create(score, at);
    if (FishTablePanel* panel = FishTablePanel::Instance)
    {
        const int32_t tier = FishCatchFeedback::ScoreTier(score, FishGameData::get_Instance().LastFireMultiple);
        // The large label needs a tier other than -1, a limited number of live labels and a
        // finished cooldown. Clearing labelReady here holds back the next one until CooldownStep
        // allows it.
        if (tier != -1 && FishGameData::get_Instance().LiveLabelCount <= FishTablePanel::kMostLiveLabels && panel->labelReady)
        {
            panel->labelReady = false;
            CatchScoreLabel::Create(1, seatView.Get(), float(FishCatchFeedback::LabelKind(tier)), score, chair);
        }
    }
    co_yield sr::New<KolviEngine::WaitForSeconds>(FishTablePanel::kGoldDelay);
    // The seat view is tested again because it may have been destroyed during the waits. The score
    // is clamped since AddWin takes an int32: a win of 3000000000 is passed as 2147483647 instead
    // of wrapping to a negative number.
    if (KolviEngine::Object::IsTruthy(seatView.Get()))
        seatView->AddWin(int32_t(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX)));
}
} // namespace

// Started on the seat view that receives the gold. CatchFish has already counted the win as
// pending, and the routine's AddWin takes it off again.
void FishTablePanel::ShowCatch(FishSeatView* seatView, int64_t score, int32_t chair, const KolviEngine::Vector3& at)
{
    if (!seatView || !KolviEngine::Object::IsTruthy(seatView))
    {
        GameCore::LogWithStack("No seat view for the catch: its gold comes with the next shot", kThirdFishTag);
        return;
    }
    seatView->StartCoroutine(CatchRoutine(seatView, score, chair, at));
}

void FishTablePanel::CooldownStep(float seconds)
{
    cooldownTimer += seconds;
    if (!labelReady && cooldownTimer > kLabelCooldown)
    {
        labelReady = true;
        cooldownTimer = 0;
    }
}

// Automatic fire comes here again for each refused shot, so the throttle is given the fire mode
// and interval to decide whether another tip is due.
void FishTablePanel::ShowShotTip()
{
    const FishGameData& data = FishGameData::get_Instance();
    if (tipThrottle.ShouldShow(data.AutoFire, data.FireInterval))
        GameHall::TipPanel::Show(ThirdFishName(kShotTip), false, true, true, kTipSeconds);
}

// A margin around the screen lets fish just past an edge still count. Without a panel camera
// nothing counts as on screen.
bool FishManager::IsOnScreen(KolviEngine::Transform* transform)
{
    FishTablePanel* panel = FishTablePanel::Instance;
    if (!transform || !panel || !KolviEngine::Object::IsTruthy(panel->Camera.Get()))
        return false;
    const KolviEngine::Vector3 at = panel->Camera->WorldToScreenPoint(transform->get_position());
    const float width = float(KolviEngine::Screen::get_width()), height = float(KolviEngine::Screen::get_height());
    return !(at.x < -kOnScreenMargin || at.y < -kOnScreenMargin || at.x > width + kOnScreenMargin ||
             at.y > height + kOnScreenMargin);
}

// Describes where a fish can be hit: a circle for kinds 26 to 29 and a box for the rest. When
// sources is given, the transforms read are recorded there, so a kept shape can be matched to the
// objects it depends on.
Fishing::FishHitShape FishManager::ReadHitShape(Fish& fish, float minimumHalf, Fishing::HitShapeSources* sources)
{
    Fishing::FishHitShape shape;
    KolviEngine::Transform* aim = KolviEngine::Object::IsTruthy(fish.aimPoint.Get()) ? fish.aimPoint.Get() : fish.get_transform().Get();
    // The aim point is the root or below it, so its flag also notes the root's moves.
    if (sources)
        sources->Add(aim);
    shape.centre = aim->get_position();
    if (fish.kind >= 26 && fish.kind <= 29)
    {
        shape.form = Fishing::FishHitShape::Form::Round;
        shape.radius = kRoundHitRadius;
        return shape;
    }
    float halfWidth = 0, halfHeight = 0;
    // Without body sizes the shape goes back with its centre alone, before a form is chosen.
    if (!fish.BodyHalfSizes(halfWidth, halfHeight))
        return shape;
    shape.form = Fishing::FishHitShape::Form::Box;
    // A small fish is raised to the minimum half size before the margin is added, so it stays
    // possible to hit.
    shape.halfWidth = std::max(halfWidth, minimumHalf) + 0.06f;
    shape.halfHeight = std::max(halfHeight, minimumHalf) + 0.08f;
    if ((fish.kind >= 16 && fish.kind <= 21) || fish.kind == 25)
    {
        // Long fish get a narrow box plus points along the body, so a bent body is followed
        // instead of one wide box covering empty water. A half width of 0.54, if above the
        // minimum, becomes 0.60 with the margin and then 0.20.
        shape.halfWidth /= 3.0f;
        for (const sr::Ref<KolviEngine::Transform>& part : fish.LongHitParts())
            if (KolviEngine::Object::IsTruthy(part.Get()))
            {
                if (sources)
                    sources->Add(part.Get());
                shape.AddPoint(part->get_position());
            }
    }
    return shape;
}

bool FishManager::HitTest(Fish& fish, const KolviEngine::Vector3& point, float minimumHalf)
{
    return ReadHitShape(fish, minimumHalf).Contains(point);
}

// Tests a bullet against the fish and reports whether it hit. A bullet with a live target can hit
// only that fish and passes through others; once the target is gone or dead it can hit the first
// fish in list order.
bool FishManager::HitTestBullet(Bullet& bullet)
{
    FishManager& manager = Instance();
    Fish* target = bullet.target.Get();
    if (IsLiveFish(target) && !target->dead)
        return manager.BulletHit(target, bullet);
    if (!KolviEngine::Object::IsTruthy(&bullet))
        return false;
    // The bullet's place read once, each fish's shape as the frame's walks keep it; the first fish
    // it is on takes the hit. Only that fish is held, as its report may change the list.
    const KolviEngine::Vector3 at = bullet.get_transform()->get_position();
    manager.m_HitShapes.BeginWalk(manager.m_Fish.size());
    for (size_t i = 0; i < manager.m_Fish.size(); ++i)
    {
        Fish* one = manager.m_Fish[i].Get();
        if (!IsLiveFish(one) || one->dead)
            continue;
        // Uses the same bullet half size as BulletHit, so a fish is equally large for free and for
        // targeted bullets.
        const Fishing::FishHitShape& shape = manager.m_HitShapes.At(i, *one, [](Fish& fish, Fishing::HitShapeSources& sources) {
            return ReadHitShape(fish, kBulletHalfSize, &sources);
        });
        if (shape.Contains(at))
        {
            const sr::Ref<Fish> hit(one);
            manager.TakeHit(*hit, bullet);
            return true;
        }
    }
    return false;
}

bool FishManager::BulletHit(Fish* fish, Bullet& bullet)
{
    if (!IsLiveFish(fish) || fish->dead || !KolviEngine::Object::IsTruthy(&bullet))
        return false;
    const KolviEngine::Vector3 at = bullet.get_transform()->get_position();
    if (!HitTest(*fish, at, kBulletHalfSize))
        return false;
    TakeHit(*fish, bullet);
    return true;
}

// Shared end of both hit tests. The bullet is marked as no longer alive before the fish reacts,
// and its fields are still read after Destroy, since OnBulletHit receives it.
void FishManager::TakeHit(Fish& fish, Bullet& bullet)
{
    KolviEngine::Object::Destroy(bullet.get_gameObject().Get());
    bullet.alive = false;
    fish.OnBulletHit(bullet);
}

void FishManager::SetLockTarget(Fish* fish)
{
    FishTableView* view = FishTableView::Instance;
    if (!view || !view->OwnCannon.Get())
    {
        GameCore::LogWithStack("No own cannon: no lock target", kThirdFishTag);
        return;
    }
    view->OwnCannon->lockTarget = fish;
}

// Sorts the caller's vector in place by z and returns the front, so the smallest z wins: 3, 1, 2
// ends with 1 first. The pointers must be live, as they are read without checks; an empty vector
// gives null.
Fish* FishManager::NearestFish(std::vector<Fish*>& fish)
{
    for (size_t i = 0; i < fish.size(); ++i)
        for (size_t j = i + 1; j < fish.size(); ++j)
            if (fish[i]->get_transform()->get_position().z > fish[j]->get_transform()->get_position().z)
                std::swap(fish[i], fish[j]);
    return fish.empty() ? nullptr : fish[0];
}

// Locks the own cannon on the front fish under a point and returns whether it did. The point is
// moved to the fish layer's z, or to 0 without a stage, so that it lies in the plane of the fish.
bool FishManager::LockOnAt(FishSeatView* seatView, float x, float y)
{
    if (!lockEnabled)
        return false;
    FishStage* stage = FishStage::Instance;
    const float z = stage && KolviEngine::Object::IsTruthy(stage->fishLayer.Get()) ? stage->fishLayer->get_position().z : 0.0f;
    std::vector<Fish*> under;
    for (const sr::Ref<Fish>& fish : m_Fish)
        if (IsLiveFish(fish.Get()) && HitTest(*fish, {x, y, z}, kBulletHalfSize))
            under.push_back(fish.Get());
    Fish* nearest = NearestFish(under);
    // With no fish under the point the earlier target is kept, so a tap on empty water does not
    // release the lock.
    if (!nearest)
        return false;
    SetLockTarget(nearest);
    if (seatView)
        seatView->ShowLockIcon(nearest->kind, nearest->subKind);
    return true;
}

// Collects the ids of visible fish, with -1 as the filter for any kind. The body is tested where
// there is one, as it may be away from the root.
std::vector<int32_t> FishManager::OnScreenIds(int32_t kindFilter) const
{
    std::vector<int32_t> ids;
    for (const sr::Ref<Fish>& fish : m_Fish)
    {
        if (!IsLiveFish(fish.Get()))
            continue;
        KolviEngine::Transform* seen = fish->body ? fish->body.Get() : fish->get_transform().Get();
        if (IsOnScreen(seen) && (kindFilter == -1 || fish->kind == kindFilter))
            ids.push_back(fish->id);
    }
    return ids;
}

void FishManager::OnSpawnList(const std::vector<FishSpawnRecord>& records)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    const bool mirrored = game && game->IsMyChairInFirstHalf();
    FishStage* stage = FishStage::Instance;
    const float z = stage && KolviEngine::Object::IsTruthy(stage->fishLayer.Get()) ? stage->fishLayer->get_position().z : 0.0f;
    const FishScreenMath& math = FishScreenMath::Instance();
    for (const FishSpawnRecord& record : records)
    {
        KolviEngine::Vector3 points[3];
        for (size_t i = 0; i < 3; ++i)
        {
            auto [x, y] = std::pair<float, float>{record.Points[i].X, record.Points[i].Y};
            // Mirrored in design coordinates, so it has to come before the conversion to world
            // space.
            if (mirrored)
                std::tie(x, y) = MirrorPoint(x, y);
            points[i] = math.DesignToWorld(x, y);
            points[i].z = z;
        }
        // The temporary reference from CreateOnPath lasts until the end of this statement, long
        // enough for AddFish to take its own.
        AddFish(Fish::CreateOnPath(record, points[0], points[1], points[2]).Get());
    }
}

// Spreads new fish in a ring from the place of the last bomb, which OnBombCaught has stored. A
// count outside the record's arrays is cut to their size before they are read.
void FishManager::OnBurst(const FishGroup250& burst)
{
    int32_t count = burst.Count;
    GameCore::Log("Burst of " + std::to_string(count), kThirdFishTag);
    if (count > kBurstLimit || count < 0)
    {
        GameCore::LogWithStack("Burst count " + std::to_string(count) + " is cut to the record's " + std::to_string(kBurstLimit), kThirdFishTag);
        count = std::clamp(count, 0, kBurstLimit);
    }
    if (!KolviEngine::Object::IsTruthy(burstRoot.Get()))
        burstRoot = KolviEngine::GameObject::Create(ThirdFishName("FishBurstRoot"));
    const sr::Ref<KolviEngine::Transform> root = burstRoot->get_transform();
    root->set_position({bombPosition.x, bombPosition.y, 0});
    // The root is reused between bursts, so the turn left over from the last one has to be undone.
    root->set_localRotation(KolviEngine::Quaternion::get_identity());
    for (int32_t i = 0; i < count; ++i)
    {
        // Turns before each fish: with 8 fish the step is 45 degrees, the first heads off at 45
        // and the last at 360. A count of 0 never reaches the division.
        root->Rotate(KolviEngine::Vector3(0, 0, 1), 360.0f / float(count), KolviEngine::Space::Self);
        const sr::Ref<Fish> fish = Fish::CreateWithHeading(burst.FishIds[i], burst.Kinds[i], burst.SubKinds[0], 8,
                                                           {bombPosition.x, bombPosition.y, 0}, root->get_up());
        AddFish(fish.Get());
    }
}

void FishManager::OnCatch(const FishRecord27& record)
{
    if (!FishGameData::IsSeat(record.Chair, "Fish catch"))
        return;
    if (record.Value > 15)
        GameCore::Log("Catch value " + std::to_string(record.Value), kThirdFishTag);
    // Held by reference so that the fish stays valid through the rest of the catch, even if it
    // leaves the list on the way.
    const sr::Ref<Fish> fish = GetFish(record.FishId);
    if (record.Flag == 1)
    {
        FishTableView* view = FishTableView::Instance;
        if (view && view->OwnCannon.Get())
            view->OwnCannon->EnterPowerMode();
        else
            GameCore::LogWithStack("No own cannon: no power mode", kThirdFishTag);
    }
    CatchFish(fish.Get(), record.Chair, record.Score, record.Total);
}

// Settles one shot that caught several fish. CatchFish raises the pending count for each live one,
// and they share the record's total, so the seat shows that total only after the last win has been
// added.
void FishManager::OnMultiCatch(const FishPairList200& record)
{
    if (!FishGameData::IsSeat(record.Chair, "Fish multi catch"))
        return;
    int32_t count = record.Count;
    if (count > kMultiCatchLimit || count < 0)
    {
        GameCore::LogWithStack("Multi-catch count " + std::to_string(count) + " is cut to the record's " +
                                   std::to_string(kMultiCatchLimit),
                               kThirdFishTag);
        count = std::clamp(count, 0, kMultiCatchLimit);
    }
    GameCore::Log("Multi catch of " + std::to_string(count), kThirdFishTag);
    ShakeCamera(5);
    CatchFish(GetFish(record.MainFishId).Get(), record.Chair, record.MainScore, record.Total);
    for (int32_t i = 0; i < count; ++i)
        CatchFish(GetFish(record.FishIds[i]).Get(), record.Chair, record.Scores[i], record.Total);
}

// Works out which fish a bomb takes. Only the client that owns the shot answers with the list; the
// others just note the position.
void FishManager::OnBombCaught(const FishRecord15& record)
{
    if (!FishGameData::IsSeat(record.Chair, "Fish bomb"))
        return;
    const sr::Ref<Fish> bomb = GetFish(record.FishId);
    if (!IsLiveFish(bomb.Get()))
        return;
    GameCore::Log("Bomb fish kind " + std::to_string(bomb->kind), kThirdFishTag);
    // Stored before the owner check, because OnBurst needs the place on other players' screens
    // too.
    bombPosition = bomb->get_transform()->get_position();
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (!game || record.Chair != game->get_MyChair())
    {
        GameCore::Log("Another seat's bomb: its owner names the fish", kThirdFishTag);
        return;
    }
    // By default a bomb takes fish of its own kind. The group kind and kind 31 take those of their
    // sub-kind, and kind 23 takes any kind through -1. A kind 31 bomb with sub-kind 5 thus names
    // the visible fish of kind 5.
    int32_t filter = bomb->kind;
    if (bomb->kind == Fish::kGroupKind)
        filter = bomb->subKind;
    else if (bomb->kind == 31)
    {
        filter = bomb->subKind;
        bombFishId = bomb->id;
    }
    else if (bomb->kind == 23)
        filter = -1;
    const std::vector<int32_t> ids = OnScreenIds(filter);
    GameCore::Log("Bomb names " + std::to_string(ids.size()) + " fish", kThirdFishTag);
    FishIdList300 request{};
    request.Chair = int16_t(game->get_MyChair());
    request.BombFishId = bombFishId;
    request.Count = int32_t(ids.size());
    // More than the record holds: the count still tells the server how many there were.
    if (ids.size() <= std::size(request.FishIds))
        std::copy(ids.begin(), ids.end(), request.FishIds);
    game->SendBombTargets(request);
}

bool FishManager::IsShakeKind(int32_t kind) { return std::find(std::begin(kShakeKinds), std::end(kShakeKinds), kind) != std::end(kShakeKinds); }

bool FishManager::IsSoundKind(int32_t kind) { return std::find(std::begin(kSoundKinds), std::end(kSoundKinds), kind) != std::end(kSoundKinds); }

// Shakes position only, without rotation. The caller sets the strength through the number of
// cycles: 5 for a multi-catch and 10 for a shake kind.
void FishManager::ShakeCamera(int32_t cycles)
{
    GameCore::ShakeSettings settings{};
    settings.shakeCount = cycles;
    settings.positionAxes = {1, 1, 1};
    settings.rotationAxes = {0, 0, 0};
    settings.amplitude = 0.1f;
    settings.speed = 50;
    settings.decay = 0;
    settings.guiFactor = 0;
    settings.scaleWithTimeScale = false;
    GameCore::CameraShake::Shake(settings);
}

namespace ThirdCatchSounds
{
void PlayCatchSound(const std::string& name, float volume)
{
    if (!GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        return;
    if (const sr::Ref<KolviEngine::AudioClip> clip = Fishing::PrefabFactory::Instance().LoadClip(name))
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(clip.Get(), false, volume);
}
} // namespace ThirdCatchSounds

// Books one caught fish for a seat: sounds, own statistics, pending win, server total, effects and
// finally its death. A null or destroyed fish is skipped, so unknown ids from a message change
// nothing here.
void FishManager::CatchFish(Fish* fish, int32_t chair, int64_t score, int64_t seatTotal)
{
    if (!IsLiveFish(fish) || !FishGameData::IsSeat(chair, "Fish catch"))
        return;
    // Set before anything else, so HitTestBullet stops counting the fish as a target while its
    // death plays out.
    fish->dead = true;
    if (fish->kind >= kBigCatchKind)
        ThirdCatchSounds::PlayCatchSound(kBigCatchSound, 1.0f);
    FishGameData& data = FishGameData::get_Instance();
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (game && chair == game->get_MyChair())
    {
        runningWin = GameCore::AddAmounts<int64_t>(runningWin, score, "running win");
        // The kind is used directly as the index, so catchCounts must be long enough for any kind
        // that can be caught.
        ++catchCounts[size_t(fish->kind)];
    }
    // Counting the win as pending together with storing the new total keeps the seat from showing
    // the gold before the coins land.
    ++data.PendingWins[size_t(chair)];
    data.SeatGold[size_t(chair)] = seatTotal;
    if (IsShakeKind(fish->kind))
    {
        GameCore::Log("Kind " + std::to_string(fish->kind) + " caught: the camera shakes", kThirdFishTag);
        ShakeCamera(10);
    }
    if (IsSoundKind(fish->kind))
        ThirdCatchSounds::PlayCatchSound(kVoicePrefix + std::to_string(fish->kind) + "_" + std::to_string(KolviEngine::Random::Range(1, 3)),
                       kVoiceVolume);
    // The position is read while the fish is still in place; the effect below needs its parent as
    // well, so Die has to come last.
    if (FishTablePanel* panel = FishTablePanel::Instance)
        panel->ShowCatch(FishTablePanel::SeatViewOfChair(chair), score, chair, fish->get_transform()->get_position());
    if (fish->effectKind != 0)
        FishEffect::Create(fish->effectKind, fish->get_transform()->get_parent().Get(), fish->get_transform()->get_position());
    // Catching kind 18 freezes the table's fish until the Unfreeze event arrives.
    if (fish->kind == 18)
        FreezeAll();
    fish->Die();
}

KV_REFLECT(FishStage, "Kolvi.Game.Fishing3", "FishStage", GameCore::kGameAssembly)
{
    KV_F(fishLayer);
    KV_F(effectLayer);
    KV_F(backgroundParent);
    KV_F(tickCount);
    KV_F(currentBackground);
    b.Trace(&FishStage::sceneMusic);
    b.Trace(&FishStage::incomingBackground);
    KV_M(Awake);
    KV_M(OnDestroy);
    // Started through InvokeRepeating by name, so it has to stay registered; CheckLockIcon and
    // FollowLockTarget below are in the same position.
    KV_M(PollScene);
}

KV_REFLECT(FishSeatView, "Kolvi.Game.Fishing3", "FishSeatView", GameCore::kGameAssembly)
{
    KV_F(cannon);
    KV_F(scoreText);
    KV_F(nameText);
    KV_F(chair);
    KV_F(multiple);
    KV_F(multipleText);
    KV_F(lockIcon);
    KV_F(powerIndicator);
    KV_F(score);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(MultipleUp);
    KV_M(MultipleDown);
    KV_M(CheckLockIcon);
}

KV_REFLECT(Cannon, "Kolvi.Game.Fishing3", "Cannon", GameCore::kGameAssembly)
{
    KV_F(animator);
    KV_F(barrel);
    KV_F(muzzle);
    KV_F(seat);
    KV_F(fireSound);
    KV_F(isOwn);
    KV_F(style);
    KV_F(lockLine);
    KV_F(aim);
    KV_F(PowerMode);
    KV_F(kind);
    KV_F(lockTarget);
    KV_M(FollowLockTarget);
}

KV_REFLECT(FishTableView, "Kolvi.Game.Fishing3", "FishTableView", GameCore::kGameAssembly)
{
    KV_F(Mode);
    KV_F(OwnCannon);
    KV_F(AutoFireTimer);
    b.Trace(&FishTableView::m_Listeners);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
    KV_M(Leave);
}

KV_REFLECT(FishTablePanel, "Kolvi.Game.Fishing3", "FishTablePanel", GameCore::kGameAssembly)
{
    KV_F(Camera);
    KV_F(popupLayer);
    KV_F(SeatViews);
    KV_F(labelReady);
    KV_F(cooldownTimer);
    KV_F(noticeObject);
    KV_F(noticeShowing);
    KV_F(switchObject);
    KV_F(lockHint);
    KV_F(lockMarks);
    KV_F(fastFireMarks);
    KV_F(autoFireMarks);
    KV_F(lockOn);
    KV_F(fastFire);
    KV_F(autoFire);
    KV_F(catchesButton);
    KV_F(roomButton);
    b.Trace(&FishTablePanel::m_OnSwitch);
    b.Trace(&FishTablePanel::m_OnNotice);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
    KV_M(ShowCatchSummary);
    KV_M(ShowRoomPanel);
    KV_M(ToggleLock);
    KV_M(ToggleFastFire);
    KV_M(ToggleAutoFire);
    b.Method<&FishTablePanel::SetEffectVolume>("SetEffectVolume");
    b.Method<&FishTablePanel::SetMusicVolume>("SetMusicVolume");
}
} // namespace FishingThird
