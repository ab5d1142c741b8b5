#pragma once
// Behaviours that switch, replace or remove scene objects: an action on trigger entry, delayed
// actions, a timed self-destruction, content by platform group, and a cycler showing one object of
// a list at a time with its name on a GUI text. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

enum class TriggerAction : int32_t
{
    Broadcast = 0,
    Replace = 1,
    Activate = 2,
    Enable = 3,
    Animate = 4,
    Deactivate = 5,
};
KV_ENUM_DECL(TriggerAction);

class ActionTrigger final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ActionTrigger, KolviEngine::UserBehaviour)
public:
    // The message the broadcast action sends.
    static constexpr const char* kTriggeredMessage = "Triggered";

    void OnTriggerEnter(KolviEngine::Collider* other);
    // Counts the entry down; acts when the count reaches exactly 0, or on every entry when
    // repeating, on the target (the own object when none is set).
    void FireAction();

    TriggerAction action = TriggerAction::Activate;
    // A game object or a behaviour.
    sr::Ref<KolviEngine::Object> target;
    sr::Ref<KolviEngine::GameObject> source;
    int32_t triggerCount = 1;
    bool repeatTrigger = false;
};

enum class TimedAction : int32_t
{
    Activate = 0,
    Deactivate = 1,
    Destroy = 2,
    ReloadScene = 3,
};
KV_ENUM_DECL(TimedAction);

class TimedEntry final : public sr::Object
{
    KV_CLASS(TimedEntry, sr::Object)
public:
    sr::Ref<KolviEngine::GameObject> entryTarget;
    TimedAction entryAction = TimedAction::Activate;
    float entryDelay = 0;
};

class TimedEntryList final : public sr::Object
{
    KV_CLASS(TimedEntryList, sr::Object)
public:
    sr::Ref<sr::Array<sr::Ref<TimedEntry>>> entries = sr::Array<sr::Ref<TimedEntry>>::New(0);
};

// Schedules every entry at start, each on its own.
class TimedActivator final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TimedActivator, KolviEngine::UserBehaviour)
public:
    void Start();

    sr::Ref<TimedEntryList> entries = sr::New<TimedEntryList>();

private:
    sr::Enumerator SetActiveAfter(sr::Ref<KolviEngine::GameObject> target, float delay, bool active);
    sr::Enumerator ReloadSceneAfter(float delay);
};

class TimedDestructor final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TimedDestructor, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kSelfDestructMethod = "SelfDestruct";

    void Start();
    // With detachChildren the children stay in the scene where they are.
    void SelfDestruct();

    float lifetime = 1.0f;
    bool detachChildren = false;
};

enum class ContentPlatform : int32_t
{
    Standard = 0,
    Handheld = 1,
};
KV_ENUM_DECL(ContentPlatform);

// The content is on only for the handheld group: with the default group it is switched off
// whenever the component is enabled.
class PlatformContent final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PlatformContent, KolviEngine::UserBehaviour)
public:
    void OnEnable() { RefreshContent(); }
    void RefreshContent() { SetContentActive(contentGroup == ContentPlatform::Handheld); }
    void SetContentActive(bool on);

    ContentPlatform contentGroup = ContentPlatform::Standard;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::GameObject>>> content = sr::Array<sr::Ref<KolviEngine::GameObject>>::New(0);
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Behaviour>>> contentBehaviours =
        sr::Array<sr::Ref<KolviEngine::Behaviour>>::New(0);
    bool includeChildren = false;
};

class ObjectCycler final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ObjectCycler, KolviEngine::UserBehaviour)
public:
    // Shows the first object's name; switches nothing.
    void Start();
    // The next object (after the last, the first) alone active, its name on the caption.
    void ShowNext();

    sr::Ref<KolviEngine::GUIText> caption;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::GameObject>>> cycledObjects;
    int32_t current = 0;

private:
    void ShowCaption();
};

} // namespace KolviSamples
