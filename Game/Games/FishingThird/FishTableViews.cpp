#include "Game/Games/FishingThird/FishTableViews.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Games/FishingThird/GameController.h"

namespace FishingThird
{
namespace
{

void ShowSeatNumber(KolviEngine::UI::Text* text, int64_t value)
{
    if (KolviEngine::Object::IsTruthy(text))
        text->set_text(ThirdFishName(std::to_string(value)));
}
} // namespace

bool FishGameData::IsSeat(int32_t chair, std::string_view what)
{
    if (chair >= 0 && chair < kFishSeatCount)
        return true;
    GameCore::LogWithStack(std::string(what) + ": chair " + std::to_string(chair) + " is no seat of the table", kThirdFishTag);
    return false;
}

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
}

void FishSeatView::Start()
{
    lockIcon = get_transform()->Find(ThirdFishName(kLockIconName));
    SetMultiple(MultipleStep);
    LastStarted = this;
}

void FishSeatView::OnDestroy()
{
    if (LastStarted == this)
        LastStarted = nullptr;
}

void FishSeatView::SetMultiple(int32_t value)
{
    multiple = value;
    ShowSeatNumber(multipleText.Get(), value);
}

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

void FishSeatView::SettleScore()
{
    FishGameData& data = FishGameData::get_Instance();
    if (FishGameData::IsSeat(chair, "Seat gold"))
    {
        if (data.PendingWins[size_t(chair)] < 1)
        {
            data.PendingWins[size_t(chair)] = 0;
            score = data.SeatGold[size_t(chair)];
        }
    }
    ShowSeatNumber(scoreText.Get(), score);
}

void FishSeatView::SpendShot(int32_t cost)
{
    score = GameCore::SubtractAmounts<int64_t>(score, cost, "seat gold");
    SettleScore();
}

void FishSeatView::AddWin(int32_t amount)
{
    score = GameCore::AddAmounts<int64_t>(score, amount, "seat gold");
    if (chair >= 0 && chair < kFishSeatCount)
        --FishGameData::get_Instance().PendingWins[size_t(chair)];
    SettleScore();
}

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

void FishSeatView::MultipleUp()
{
    int32_t next = multiple + MultipleStep;
    if (LargestMultiple < next)
        next = MultipleStep;
    SetMultiple(next);
    ApplyStyle(next);
}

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

int32_t Cannon::OddKind(int32_t value, int32_t current)
{
    if (value < 0 || value > 7)
        return current;
    return value | 1;
}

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

KolviEngine::Vector3 Cannon::TurnAngles(bool far, float angle)
{
    return far ? KolviEngine::Vector3(180, 0, -angle) : KolviEngine::Vector3(0, 0, angle);
}

void Cannon::SetStyle(int32_t value)
{
    style = value;
    if (value == 0)
        kind = kind == 7 ? 5 : 1;
    else if (value == 1)
        kind = kind == 5 ? 7 : 3;
}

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

void Cannon::EnterPowerMode()
{
    GameCore::Log("Power mode on", kThirdFishTag);
    PowerMode = true;
    if (seat.Get())
        seat->ShowPowerIndicator(true);
    kind = kind == 3 ? 7 : kind == 1 ? 5 : OddKind(kind, kind);
}

void Cannon::ExitPowerMode()
{
    if (!PowerMode)
        return;
    PowerMode = false;
    if (seat.Get())
        seat->ShowPowerIndicator(false);
    kind = kind == 5 ? 1 : kind == 7 ? 3 : OddKind(kind, kind);
}

void FishStage::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

FishManager& FishManager::Instance()
{
    static FishManager manager;
    return manager;
}

void FishManager::AddFish(Fish* fish)
{
    if (fish)
        m_Fish.emplace_back(fish);
}

void FishManager::RemoveFish(Fish* fish)
{
    FishTableView* view = FishTableView::Instance;
    if (view && view->OwnCannon.Get() && view->OwnCannon->lockTarget.Get() == fish)
        view->OwnCannon->lockTarget = nullptr;
    std::erase_if(m_Fish, [fish](const sr::Ref<Fish>& other) { return other.Get() == fish; });
}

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
    m_Fish.clear();
    for (const sr::Ref<Fish>& one : fish)
        if (KolviEngine::Object::IsTruthy(one.Get()))
            one->Release();
}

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

KV_REFLECT(FishStage, "Kolvi.Game.Fishing3", "FishStage", GameCore::kGameAssembly)
{
    KV_F(fishLayer);
    KV_F(effectLayer);
    KV_F(backgroundParent);
    KV_M(Awake);
    KV_M(OnDestroy);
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
}
} // namespace FishingThird
