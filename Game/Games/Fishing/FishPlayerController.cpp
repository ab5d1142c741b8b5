/*
 * Ties the table's players to the seats and cannons on screen. Setup enters the game, adds the
 * listeners and shows the seats already taken; after that, seat events show and hide seats, and
 * shot events go to Fire. The own shots use Fire too, with no event, and Update does so on a timer
 * while auto fire is on. Server chairs are turned into view chairs before a seat is looked up, so
 * a caller must know which of the two it holds. When the own cannon goes, HideSeat calls Leave,
 * which returns to the hall.
 */
#include "Game/Games/Fishing/FishPlayerController.h"

#include <limits>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/FireInput.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Hall/Services/HallServices.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Services.h"

namespace Fishing
{
using KolviEngine::Vector3;

// The listeners are bound to this object once and kept as members, so that removing passes the
// same ones that were added.
template<class Variant>
FishPlayerControllerOf<Variant>::FishPlayerControllerOf()
    : m_OnSat(ListenerOf<GameCore::UserSatEvent, &FishPlayerControllerOf::OnPlayerSat>(this)),
      m_OnLeft(ListenerOf<GameCore::UserStoodEvent, &FishPlayerControllerOf::OnPlayerLeft>(this)),
      m_OnShot(ListenerOf<OtherShotEvent, &FishPlayerControllerOf::OnShot>(this))
{
}

// The one list of events and their listeners. Adding and removing both walk it, so a new listener
// entered here is handled by both; it also needs a Trace line in the field macro below.
template<class Variant>
template<class Visit>
void FishPlayerControllerOf<Variant>::EachListener(Visit visit)
{
    visit(GameCore::EventId::UserSat, m_OnSat);
    visit(GameCore::EventId::UserStood, m_OnLeft);
    visit(FishEventId::OtherShot, m_OnShot);
}

template<class Variant>
void FishPlayerControllerOf<Variant>::AddListeners()
{
    GameCore::AddSceneListeners([this](auto add) { EachListener(add); });
}

template<class Variant>
void FishPlayerControllerOf<Variant>::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto remove) { EachListener(remove); });
}

// Takes a server chair and gives the seat to draw it at. The chairs are rotated only while the own
// chair is in the first half; otherwise the number stays as it is.
template<class Variant>
int32_t FishPlayerControllerOf<Variant>::ViewChairOf(int32_t chair)
{
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    return game->IsMyChairInFirstHalf() ? game->RotateChair(chair) : chair;
}

template<class Variant>
bool FishPlayerControllerOf<Variant>::PointerHit(Vector3& point)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    if (!view || !view->tableCamera)
        return false;
    KolviEngine::RaycastHit hit;
    const KolviEngine::Ray ray = view->tableCamera->ScreenPointToRay(KolviEngine::Input::get_mousePosition());
    // The mask has every bit set but that of the ignored layer, so the ray passes through objects
    // on it. On a miss the caller's point is left untouched.
    if (!KolviEngine::Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity(), ~(1 << kIgnoredLayer)))
        return false;
    point = hit.get_point();
    return true;
}

template<class Variant>
void FishPlayerControllerOf<Variant>::Awake()
{
    Current = this;
    ControllerOf<Variant>::Instance();
}

template<class Variant>
void FishPlayerControllerOf<Variant>::Setup()
{
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    game->Enter();
    FireInputClassOf<Variant>::Instance()->BeginWait();
    FishManager<Variant>::Instance().AddListeners();
    TideController<Variant>::Instance().AddListeners();
    // The listeners go in before the occupied chairs are read. A chair that comes up both ways is
    // shown once, because ShowSeat stops at a seat that is already active.
    AddListeners();
    const std::vector<bool> occupied = game->GetOccupiedFlags();
    for (size_t chair = 0; chair < occupied.size(); ++chair)
        if (occupied[chair])
            ShowSeat(int32_t(chair));
    FishConfig<Variant>::Instance().winTotal = 0;
}

template<class Variant>
void FishPlayerControllerOf<Variant>::OnPlayerSat(const GameCore::UserSatEvent& event)
{
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    const sr::Ref<GameCore::IUserInfo> player = game->GetPlayerByUserId(event.UserId);
    const sr::Ref<GameCore::IUserInfo> me = game->GetMyPlayer();
    // Events of other tables arrive here too, and a player may be unknown, so both players are
    // needed before the table is compared.
    if (!player || !me || event.TableId != int32_t(me->get_TableId()))
        return;
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        GameCore::LogWithStack("Player " + GameCore::Utf8(player->get_NickName().Get()) + " (" +
                                   std::to_string(event.UserId) + ") sat at table " + std::to_string(event.TableId) +
                                   " chair " + std::to_string(event.Chair),
                               Variant::kName);
    ShowSeat(event.Chair);
}

template<class Variant>
void FishPlayerControllerOf<Variant>::OnPlayerLeft(const GameCore::UserStoodEvent& event)
{
    const sr::Ref<GameCore::IUserInfo> me = ControllerOf<Variant>::Instance()->GetMyPlayer();
    if (!me || event.TableId != int32_t(me->get_TableId()))
        return;
    // HideSeat takes a view chair, while ShowSeat takes a server chair and converts it itself.
    // Converting at the wrong place would rotate a chair twice or not at all.
    const int32_t viewChair = ViewChairOf(event.Chair);
    HideSeat(viewChair);
    GameCore::LogWithStack("Player " + std::to_string(event.UserId) + " left table " + std::to_string(event.TableId) +
                               " seat " + std::to_string(viewChair),
                           Variant::kName);
}

template<class Variant>
void FishPlayerControllerOf<Variant>::OnShot(const OtherShotEvent& event)
{
    // The event is passed by address and is used only during this call.
    Fire(event.Value.Chair, &event);
}

template<class Variant>
void FishPlayerControllerOf<Variant>::ShowSeat(int32_t chair)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    SeatType* seat = view ? view->SeatAt(ViewChairOf(chair)) : nullptr;
    // IsTruthy rather than a null check, so that a seat whose engine object was destroyed counts
    // as none.
    if (!KolviEngine::Object::IsTruthy(seat))
    {
        GameCore::LogWithStack("No seat for chair " + std::to_string(chair), Variant::kName);
        return;
    }
    // The seat object's active state is the mark of a taken seat: it is set below and cleared by
    // HideSeat.
    if (seat->get_gameObject()->get_activeSelf())
    {
        GameCore::LogWithStack("The seat of chair " + std::to_string(chair) + " is taken", Variant::kName);
        return;
    }
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    const sr::Ref<GameCore::IUserInfo> player = game->GetPlayer(chair);
    // The seat stays inactive when the chair has no player, so a later event can still show it.
    if (!player)
        return;
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        GameCore::Log("Seat of user " + std::to_string(player->get_UserId()), Variant::kName);
    else
        GameCore::Log("Seat of " + GameCore::Utf8(player->get_NickName().Get()) + " with " +
                          std::to_string(player->get_Balance()),
                      Variant::kName);
    const sr::Ref<GameCore::IUserInfo> me = game->GetMyPlayer();
    if (me && chair == int32_t(me->get_ChairId()))
        seat->ShowOwnSeatMark();
    // Keeps the server chair, not the view chair the seat was found by.
    seat->Chair = chair;
    seat->get_gameObject()->SetActive(true);
    seat->SetCoins(player->get_Balance());
    seat->SetPlayerName(player->get_NickName().Get());
    CannonType::Create(kSeatCannonKind, seat);
}

template<class Variant>
void FishPlayerControllerOf<Variant>::HideSeat(int32_t viewChair)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    SeatType* seat = view ? view->SeatAt(viewChair) : nullptr;
    if (!KolviEngine::Object::IsTruthy(seat))
        return;
    // A reference of its own: isOwn is still read after the seat has let go of the cannon.
    const sr::Ref<CannonType> cannon = seat->Cannon;
    if (KolviEngine::Object::IsTruthy(cannon.Get()))
    {
        KolviEngine::Object::Destroy(cannon->get_gameObject().Get());
        seat->Cannon = nullptr;
        if (cannon->isOwn)
        {
            GameCore::LogWithStack("The own cannon was taken off the table", Variant::kName);
            // Losing the own cannon means leaving the table, whichever event led here.
            Leave();
        }
    }
    seat->get_gameObject()->SetActive(false);
}

// Serves two kinds of shot. With an event it repeats a shot reported by the server; with null it
// is the own shot, aimed at the pointer.
template<class Variant>
void FishPlayerControllerOf<Variant>::Fire(int32_t chair, const OtherShotEvent* event)
{
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    const sr::Ref<GameCore::IUserInfo> me = game->GetMyPlayer();
    if (!me)
    {
        GameCore::LogWithStack("A shot without an own player", Variant::kName);
        return;
    }
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    // A chair outside the table, or one without a seat, has no cannon to fire.
    const bool tableChair = chair >= 0 && (game->get_ChairCount() == 0 || chair < game->get_ChairCount());
    SeatType* seat = view && tableChair ? view->SeatAt(ViewChairOf(chair)) : nullptr;
    if (!KolviEngine::Object::IsTruthy(seat))
    {
        GameCore::LogWithStack("A shot of chair " + std::to_string(chair) + ", which has no seat", Variant::kName);
        return;
    }
    Vector3 direction{};
    if (event)
    {
        // Comes before the echo check, because the coins must be updated for the own shots too.
        seat->SetCoins(event->Value.Coins);
        // The own shot was fired here already: its echo only brings the coins.
        if (chair == int32_t(me->get_ChairId()))
            return;
    }
    else
    {
        Vector3 point;
        if (!KolviEngine::Object::IsTruthy(seat->Cannon.Get()) || !PointerHit(point))
            return;
        const Vector3 cannon = seat->Cannon->get_transform()->get_position();
        // The hit point takes the cannon's z, which keeps the direction flat in the table's plane.
        // A cannon at (0, -4, 2) and a hit at (3, 0, 5) differ by (3, 4, 0), which gives (0.6,
        // 0.8, 0).
        direction = Vector3::Normalize(Vector3{point.x, point.y, cannon.z} - cannon);
        // Only shots fired by hand choose a fish to lock; auto fire leaves the lock as it is.
        if (!FishConfig<Variant>::Instance().autoFire)
            FishManager<Variant>::Instance().TryLockAt(seat, point.x, point.y);
    }
    // Needed for the reported shots: the own shot has checked its cannon above.
    if (!KolviEngine::Object::IsTruthy(seat->Cannon.Get()))
    {
        GameCore::LogWithStack("The seat of chair " + std::to_string(chair) + " has no cannon", Variant::kName);
        return;
    }
    // For a reported shot the direction is still zero, and the cannon gets the record instead.
    seat->Cannon->Fire(event ? &event->Value : nullptr, direction);
}

template<class Variant>
void FishPlayerControllerOf<Variant>::Update()
{
    // The timer stands still while auto fire is off or there is no fish, and goes on from its old
    // value afterwards.
    if (!FishConfig<Variant>::Instance().autoFire || !FishManager<Variant>::Instance().HasFish())
        return;
    autoFireTimer += KolviEngine::Time::get_deltaTime();
    // The interval has to be exceeded, not just reached. With an interval of 0.25 and frames of
    // 0.125 the second frame waits and the third, at 0.375, fires.
    if (autoFireTimer <= FireInputClassOf<Variant>::Instance()->FireInterval)
        return;
    if (const sr::Ref<GameCore::IUserInfo> me = ControllerOf<Variant>::Instance()->GetMyPlayer())
        Fire(int32_t(me->get_ChairId()), nullptr);
    // Starts from 0 and drops the time over the interval. This happens even if Fire returned
    // without a shot, so the next try waits a full interval.
    autoFireTimer = 0;
}

template<class Variant>
void FishPlayerControllerOf<Variant>::OnDestroy()
{
    RemoveListeners();
    FishManager<Variant>::Instance().Release();
    // A newer controller may have put itself in Current in its Awake; that one must stay.
    if (Current == this)
        Current = nullptr;
}

// Stops listening and empties the registry before the game is left, and restarts the hall last.
// OnDestroy repeats the first two steps when the object goes later.
template<class Variant>
void FishPlayerControllerOf<Variant>::Leave()
{
    RemoveListeners();
    FishManager<Variant>::Instance().Release();
    ControllerOf<Variant>::Instance()->Exit();
    GameHall::HallInterface::Restart();
}

// The member definitions are in this file, so both variants are instantiated here for the code
// that uses them.
template class FishPlayerControllerOf<FirstVariant>;
template class FishPlayerControllerOf<SecondVariant>;

// Shared by both registrations, so their fields cannot drift apart. The body that uses it must
// define Self first, since the Trace lines name the class through it.
#define KV_PLAYER_CONTROLLER_FIELDS                                                                                    \
    KV_F(TableMode);                                                                                                   \
    KV_F(OwnCannon);                                                                                                   \
    KV_F(autoFireTimer);                                                                                               \
    KV_M(Awake);                                                                                                       \
    KV_M(Start);                                                                                                       \
    KV_M(Update);                                                                                                      \
    KV_M(OnDestroy);                                                                                                   \
    /* The listeners are no fields, but the collector must see them. */                                                \
    b.Trace(&Self::m_OnSat);                                                                                           \
    b.Trace(&Self::m_OnLeft);                                                                                          \
    b.Trace(&Self::m_OnShot)

KV_REFLECT(FishPlayerController, "Kolvi.Game.Fishing", "FishPlayerController", GameCore::kGameAssembly)
{
    using Self = FishPlayerController;
    KV_PLAYER_CONTROLLER_FIELDS;
}
// Same class name as above; the namespace tells the two apart.
KV_REFLECT(SecondFishPlayerController, "Kolvi.Game.Fishing2", "FishPlayerController", GameCore::kGameAssembly)
{
    using Self = SecondFishPlayerController;
    KV_PLAYER_CONTROLLER_FIELDS;
}
#undef KV_PLAYER_CONTROLLER_FIELDS
} // namespace Fishing
