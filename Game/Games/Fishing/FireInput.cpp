/*
 * Turns the mouse button's state into shots or fish locks, frame by frame. BeginWait starts a
 * repeating poll that fills in ServerChair and ViewChair, and Update uses them: shots go out under
 * the first, while the seat on screen is looked up by the second. Both chairs are 0 until the poll
 * succeeds. The same template serves both tables, and each has its own reflected class.
 */
#include "Game/Games/Fishing/FireInput.h"


#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Events/EventData.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/Raycasters.h"

namespace Fishing
{
template<class Variant>
sr::Ref<typename FireInputOf<Variant>::Self> FireInputOf<Variant>::Instance()
{
    return GamePlatform::BehaviourSingleton<Self>::get_Instance();
}

template<class Variant>
void FireInputOf<Variant>::BeginWait()
{
    // The timer finds its method by name, so kWaitMethod must match the method registered with
    // KV_M below.
    InvokeRepeating(NameText(kWaitMethod), 0.01f, 0.1f);
}

template<class Variant>
void FireInputOf<Variant>::WaitForOwnChair()
{
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    if (const sr::Ref<GameCore::IUserInfo> me = game->GetMyPlayer())
    {
        // The two chairs differ just when the own chair lies in the first half, where the view
        // shows it at the rotated place.
        ServerChair = ViewChair = int32_t(me->get_ChairId());
        if (game->IsMyChairInFirstHalf())
            ViewChair = game->RotateChair(ServerChair);
        WaitCount = 0;
        CancelInvoke(NameText(kWaitMethod));
        return;
    }
    // The first 50 empty polls return here. The 51st, about 5.01 s after BeginWait, goes on to
    // leave the table.
    if (++WaitCount <= kMostWaits)
        return;
    // The timer keeps running after this, so a chair that comes later is still taken, and another
    // 51 empty polls ask to leave again.
    WaitCount = 0;
    GameCore::LogWithStack("The own chair never came: leaving the table", Variant::kName);
    if (FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current)
        player->Leave();
}

template<class Variant>
bool FireInputOf<Variant>::IsPointerOverUi()
{
    return GameCore::IsPointerOverUi();
}

template<class Variant>
void FireInputOf<Variant>::Update()
{
    FishManager<Variant>& registry = FishManager<Variant>::Instance();
    if (KolviEngine::Input::GetMouseButton(0))
    {
        // This return, like the others below it, also skips the speed-up key for the frame.
        if (IsPointerOverUi())
            return;
        if (!registry.HasFish())
        {
            GameHall::TipPanel::Show(sr::Autorelease(sr::String::FromUtf8(kNoFishTip)), false, true, true, 3.0f);
            return;
        }
        if (FishConfig<Variant>::Instance().autoFire)
        {
            // In auto fire a touch only chooses the fish to lock.
            FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
            auto* seat = view ? view->SeatAt(ViewChair) : nullptr;
            KolviEngine::Vector3 point;
            // The point is read after PointerHit has returned true, and a missing or destroyed
            // seat ends the touch before that.
            if (!KolviEngine::Object::IsTruthy(seat) || !FishPlayerControllerOf<Variant>::PointerHit(point))
                return;
            registry.TryLockAt(seat, point.x, point.y);
        }
        else if (const float now = KolviEngine::Time::get_timeSinceLevelLoad(); now - LastFireTime > FireInterval)
        {
            FishPlayerControllerOf<Variant>::Fire(ServerChair, nullptr);
            // The button reads as down on every frame it is held, so this time spaces the shots.
            // With an interval of 0.3 s and a shot at 10.0 s, the next goes out on the first frame
            // later than 10.3 s.
            LastFireTime = now;
        }
    }
    if (KolviEngine::Input::GetKeyUp(KolviEngine::KeyCode(kSpeedUpKey)))
        registry.SpeedUpAll();
}

// The method bodies are in this source file, so both variants must be instantiated here for other
// files to link against them.
template class FireInputOf<FirstVariant>;
template class FireInputOf<SecondVariant>;

#define KV_FIRE_INPUT_FIELDS                                                                                           \
    KV_F(ServerChair);                                                                                                 \
    KV_F(ViewChair);                                                                                                   \
    KV_F(FireInterval);                                                                                                \
    KV_F(WaitCount);                                                                                                   \
    KV_F(LastFireTime);                                                                                                \
    KV_M(WaitForOwnChair);                                                                                             \
    KV_M(Update)

KV_REFLECT(FireInput, "Kolvi.Game.Fishing", "FireInput", GameCore::kGameAssembly)
{
    KV_FIRE_INPUT_FIELDS;
}
KV_REFLECT(SecondFireInput, "Kolvi.Game.Fishing2", "FireInput", GameCore::kGameAssembly)
{
    KV_FIRE_INPUT_FIELDS;
}
#undef KV_FIRE_INPUT_FIELDS
} // namespace Fishing
