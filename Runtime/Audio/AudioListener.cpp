/*
 * Sends the listener's position, velocity and axes to the audio manager and places the effect
 * units of its game object in the manager's effects group. Update and FixedUpdate both end in
 * PushAttributes, but m_VelocityUpdateMode lets only one of them through, so a movement isn't
 * measured on both clocks. Each push derives velocity from m_LastPosition, which the previous push
 * or AddToManager left behind. Filters are collected when the listener is added and again when a
 * component joins the object.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/DspUnit.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/KitVector.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"

namespace {

// Directions this short have no meaning and go as zero.
constexpr float kShortestDirection = 1e-5f;

Vector3f NormalizedOrZero(const Vector3f& v)
{
    return Magnitude(v) > kShortestDirection ? Normalize(v) : Vector3f(0, 0, 0);
}

// The cast holds because InitializeClass registers this handler under the listener's own class ID.
void ApplyFiltersOnComponentAdded(Object& listener, int32_t, MessageData&)
{
    static_cast<AudioListener&>(listener).ApplyFilters();
}

} // namespace

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &ApplyFiltersOnComponentAdded, kOnDidAddComponent.parameterType);
}

AudioListener::~AudioListener() = default;

// The mode is settled once and then kept. Without a game object it stays unresolved, neither
// update pushes, and the next call tries again.
void AudioListener::ResolveVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == kVelocityUpdateUnresolved && GetGameObjectPtr())
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
}

void AudioListener::Update()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        PushAttributes();
}

void AudioListener::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        PushAttributes();
}

void AudioListener::PushAttributes()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (!transform || !manager)
        return;
    const Vector3f position = transform->GetPosition();
    m_WorldToLocalMatrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    // Distance moved times the inverse frame time: 0.5 units at an inverse of 50 gives 25 units
    // per second. Without a time manager the velocity is zero.
    const Vector3f velocity = (position - m_LastPosition) * (time ? time->GetInvDeltaTime() : 0.0f);
    const Vector3f up = NormalizedOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = NormalizedOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    manager->SetListenerAttributes(KitVector(position), KitVector(velocity), KitVector(forward), KitVector(up));
    // This must follow the velocity calculation; stored earlier, the difference would always be
    // zero.
    m_LastPosition = position;
    // The low-pass cutoff is applied again at every push, whereas the filters that rely on Update
    // alone send only on waking or enabling.
    if (const AudioLowPassFilter* lowPass = gameObject->QueryComponent<AudioLowPassFilter>())
        lowPass->ApplyCutoff(lowPass->GetCutoffFrequency());
}

// Makes the script's unit if needed and records this listener in the AudioCustomFilter held as its
// user data. A null unit is passed back, and ApplyFilters skips that component.
soundkit::Unit* AudioListener::ClaimScriptFilter(UserBehaviour& behaviour)
{
    soundkit::Unit* unit = behaviour.GetOrCreateCustomFilterDSP();
    if (auto* filter = unit ? static_cast<AudioCustomFilter*>(unit->GetUserData()) : nullptr)
        filter->listener = this;
    return unit;
}

// Runs again for every component added, so it must be repeatable: units already in place are
// passed over and only new or misplaced ones move. Units are added in component order.
void AudioListener::ApplyFilters()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (!gameObject || !manager || !manager->GetChannelGroup_FX_IgnoreVolume())
        return;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Kolvi::Component& component = gameObject->GetComponentAtIndex(i);
        soundkit::Unit* unit = nullptr;
        // A disabled filter is collected too; its unit is made bypassed, so enabling it later
        // needs no new collection.
        if (IsDerivedFrom(component.GetClassID(), kClassID_AudioFilter))
            unit = static_cast<AudioFilter&>(component).GetOrCreateDSP();
        else if (auto* behaviour = static_cast<UserBehaviour*>(AsUserBehaviour(&component)))
            unit = ClaimScriptFilter(*behaviour);
        if (!unit)
            continue;
        // A unit already in the group keeps its place.
        if (unit->GetGroup() == manager->GetChannelGroup_FX_IgnoreVolume())
            continue;
        // A unit still in another group is taken out first, so it moves and doesn't end up in two
        // chains.
        if (unit->GetGroup())
            LogKitCallError(unit->Remove(), "dsp->remove()");
        LogKitCallError(manager->GetChannelGroup_FX_IgnoreVolume()->AddDSP(unit),
                    "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::AddToManager()
{
    // Starting from the current position makes the first velocity zero. With a stale origin, a
    // listener placed 100 units away would report 5000 units per second at an inverse frame time
    // of 50.
    if (const Kolvi::GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    ApplyFilters();
    PushAttributes();
}

// Filter units aren't touched here; if the listener is added again, ApplyFilters skips those still
// in the group.
void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(*this);
}
