/*
 * Each frame turns mouse and key state into shots, lock-ons, a tip or a rush, and a separate
 * repeating check finds out where the player sits. That check fills two numbers that must not be
 * swapped: the raw chair, which firing uses, and the seat index, possibly rotated, which picks the
 * seat view for a lock-on. StartWaiting has to be called for them to be filled. The component is
 * made on first request and shared through a static reference.
 */
#include "Game/Games/FishingThird/FishFireInput.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Hall/Services/HallServices.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Services.h"

namespace FishingThird
{
sr::Ref<FishFireInput> FishFireInput::Instance()
{
    // A destroyed component reads as false here though the reference is not null, so a new one is
    // made in its place.
    if (KolviEngine::Object::IsTruthy(s_Instance.Get()))
        return s_Instance;
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(ThirdFishName(kObjectName));
    const sr::Ref<FishFireInput> input = object->AddComponent<FishFireInput>();
    s_Instance = input;
    return input;
}

void FishFireInput::OnDestroy()
{
    // Only the registered instance clears the reference; the end of a stray second component must
    // not drop the live one.
    if (s_Instance.Get() == this)
        s_Instance = nullptr;
}

// The check is invoked by its name string, so renaming WaitForOwnSeat means changing kWaitMethod
// as well.
void FishFireInput::StartWaiting() { InvokeRepeating(ThirdFishName(kWaitMethod), 0.01f, 0.1f); }

void FishFireInput::WaitForOwnSeat()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    const sr::Ref<GameCore::IUserInfo> me = game ? game->GetMyPlayer() : nullptr;
    if (me)
    {
        ownChair = ownSeatIndex = me->get_ChairId();
        if (game->IsMyChairInFirstHalf())
            ownSeatIndex = game->RotateChair(ownChair);
        waitCount = 0;
        CancelInvoke(ThirdFishName(kWaitMethod));
        return;
    }
    // The count is compared before its increment: failed checks 1 to 50 see 0 to 49, and the 51st,
    // about five seconds in, leaves the table.
    const int32_t before = waitCount++;
    if (before >= kWaitLimit)
    {
        waitCount = 0;
        GameCore::LogWithStack("The own seat did not come: leaving the table", kThirdFishTag);
        if (game)
            game->Exit();
    }
}

void FishFireInput::Update()
{
    FishManager& manager = FishManager::Instance();
    FishGameData& data = FishGameData::get_Instance();
    // Each early return in this block also skips the F1 check at the end of the method.
    if (KolviEngine::Input::GetMouseButton(0))
    {
        if (GameCore::IsPointerOverUi())
            return;
        if (!manager.HasFish())
        {
            GameHall::TipPanel::Show(ThirdFishName(kNoFishTip), false, true, true, kTipSeconds);
            return;
        }
        if (data.AutoFire)
        {
            // Under automatic fire a touch only picks the fish.
            FishTablePanel* panel = FishTablePanel::Instance;
            if (!panel || !KolviEngine::Object::IsTruthy(panel->Camera.Get()) || ownSeatIndex < 0 || ownSeatIndex >= kFishSeatCount)
                return;
            KolviEngine::RaycastHit hit{};
            if (!KolviEngine::Physics::Raycast(panel->Camera->ScreenPointToRay(KolviEngine::Input::get_mousePosition()), hit))
                return;
            const KolviEngine::Vector3 point = hit.get_point();
            manager.LockOnAt(panel->SeatViewAt(ownSeatIndex), point.x, point.y);
            return;
        }
        const float now = KolviEngine::Time::get_timeSinceLevelLoad();
        if (now - lastFireTime > data.FireInterval)
        {
            if (FishTableView* view = FishTableView::Instance)
                view->Fire(ownChair, nullptr);
            else
                GameCore::LogWithStack("No table view: the touch fires nothing", kThirdFishTag);
            // Set even when no view took the shot, so a missing view is logged at most once per
            // fire interval and not every frame.
            lastFireTime = KolviEngine::Time::get_timeSinceLevelLoad();
        }
    }
    if (KolviEngine::Input::GetKeyUp(KolviEngine::KeyCode(kF1)))
        manager.RushAll();
}

KV_REFLECT(FishFireInput, "Kolvi.Game.Fishing3", "FishFireInput", GameCore::kGameAssembly)
{
    KV_F(ownChair);
    KV_F(ownSeatIndex);
    KV_F(waitCount);
    KV_F(lastFireTime);
    KV_M(Update);
    KV_M(OnDestroy);
    KV_M(WaitForOwnSeat);
}
} // namespace FishingThird
