#include "Game/Games/Fishing/FishTableView.h"

#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Fishing/FireInput.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Hall/Services/HallServices.h"

namespace Fishing
{
namespace
{
void Show(KolviEngine::GameObject* object, bool shown)
{
    if (KolviEngine::Object::IsTruthy(object) && object->get_activeSelf() != shown)
        object->SetActive(shown);
}
} // namespace

template<class Variant>
FishTableViewOf<Variant>::FishTableViewOf()
    : m_OnToggleObject(ListenerOf<ToggleObjectEvent, &FishTableViewOf::OnToggleObject>(this))
{
}

template<class Variant>
void FishTableViewOf<Variant>::Start()
{
    Current = this;
    // The second variant starts every table with lock mode and auto fire off.
    if constexpr (!std::is_same_v<Variant, FirstVariant>)
        lockOn = autoFire = false;
    FishManager<Variant>::Instance().lockEnabled = lockOn;
    FishConfig<Variant>::Instance().autoFire = autoFire;
}

template<class Variant>
void FishTableViewOf<Variant>::OnEnable()
{
    GameCore::AddSceneListeners([this](auto add) { add(FishEventId::ToggleObject, m_OnToggleObject); });
}

template<class Variant>
void FishTableViewOf<Variant>::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto remove) { remove(FishEventId::ToggleObject, m_OnToggleObject); });
}

template<class Variant>
void FishTableViewOf<Variant>::OnDestroy()
{
    if (Current == this)
        Current = nullptr;
}

template<class Variant>
void FishTableViewOf<Variant>::OnToggleObject(const ToggleObjectEvent& event)
{
    if (KolviEngine::Object::IsTruthy(flagObject.Get()))
        flagObject->get_gameObject()->SetActive(event.Value.Value == 1);
}

template<class Variant>
void FishTableViewOf<Variant>::ToggleLock()
{
    lockOn = !lockOn;
    FishManager<Variant>::Instance().lockEnabled = lockOn;
    if (lockOn)
    {
        Show(lockOnObject.Get(), true);
        Show(lockObject2.Get(), true);
        return;
    }
    Show(lockHint.Get(), false);
    Show(lockObject2.Get(), false);
    Show(lockOnObject.Get(), false);
    FishManager<Variant>::Instance().SetLockTarget(nullptr);
}

template<class Variant>
void FishTableViewOf<Variant>::SetLock(bool on)
{
    lockOn = !on;
    ToggleLock();
}

template<class Variant>
void FishTableViewOf<Variant>::HideLockHint()
{
    Show(lockHint.Get(), false);
}

template<class Variant>
void FishTableViewOf<Variant>::ToggleSpeed()
{
    fastFire = !fastFire;
    Show(fastObject1.Get(), fastFire);
    Show(fastObject2.Get(), fastFire);
    FireInputClassOf<Variant>::Instance()->FireInterval =
        fastFire ? FireInputOf<Variant>::kFastFireInterval : FireInputOf<Variant>::kFireInterval;
}

template<class Variant>
void FishTableViewOf<Variant>::ToggleAutoFire()
{
    autoFire = !autoFire;
    Show(autoObject1.Get(), autoFire);
    Show(autoObject2.Get(), autoFire);
    FishConfig<Variant>::Instance().autoFire = autoFire;
}

template<class Variant>
void FishTableViewOf<Variant>::ShowNoCoinsTip()
{
    if (autoFire)
    {
        const int32_t shots = int32_t(std::ceil(4.0f / FireInputClassOf<Variant>::Instance()->FireInterval));
        const int32_t turn = noCoinsTipCounter % shots;
        noCoinsTipCounter = turn + 1;
        if (turn != 0)
            return;
    }
    GameHall::TipPanel::Show(sr::Autorelease(sr::String::FromUtf8(kNoCoinsTip)), false, true, true, kTipSeconds);
}

template class FishTableViewOf<FirstVariant>;
template class FishTableViewOf<SecondVariant>;

#define KV_TABLE_VIEW_FIELDS                                                                                           \
    KV_F(tableCamera);                                                                                                 \
    KV_F(flagObject);                                                                                                  \
    KV_F(lockOnObject);                                                                                                \
    KV_F(lockObject2);                                                                                                 \
    KV_F(lockHint);                                                                                                    \
    KV_F(lockOn);                                                                                                      \
    KV_F(fastFire);                                                                                                    \
    KV_F(fastObject1);                                                                                                 \
    KV_F(fastObject2);                                                                                                 \
    KV_F(autoFire);                                                                                                    \
    KV_F(autoObject1);                                                                                                 \
    KV_F(autoObject2);                                                                                                 \
    KV_F(noCoinsTipCounter);                                                                                           \
    KV_M(Start);                                                                                                       \
    KV_M(OnEnable);                                                                                                    \
    KV_M(OnDisable);                                                                                                   \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(ToggleLock);                                                                                                  \
    KV_M(ToggleSpeed);                                                                                                 \
    KV_M(ToggleAutoFire);                                                                                              \
    /* The seats and the listener are no fields, but the collector must see them. */                                   \
    b.Trace(&Self::seats);                                                                                             \
    b.Trace(&Self::m_OnToggleObject)

KV_REFLECT(FishTableView, "Kolvi.Game.Fishing", "FishTableView", GameCore::kGameAssembly)
{
    using Self = FishTableView;
    KV_TABLE_VIEW_FIELDS;
}
KV_REFLECT(SecondFishTableView, "Kolvi.Game.Fishing2", "FishTableView", GameCore::kGameAssembly)
{
    using Self = SecondFishTableView;
    KV_TABLE_VIEW_FIELDS;
}
#undef KV_TABLE_VIEW_FIELDS
} // namespace Fishing
