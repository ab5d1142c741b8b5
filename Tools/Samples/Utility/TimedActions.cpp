/*
 * Changes scene objects on trigger entries, after delays or on a direct call. The reflection
 * blocks at the top give the runtime the names of the types, fields and methods; the behaviour
 * code follows. Delayed work either waits in a coroutine or is handed to the engine through Invoke
 * or a delayed Destroy. References are mostly checked just before use: a missing required one
 * raises the null-reference error, while the trigger action skips a target that is gone.
 */
#include "Tools/Samples/Utility/TimedActions.h"

#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

using KolviEngine::GameObject;
using KolviEngine::Object;

// Enumerators are listed by hand, so one added to the enum needs a line here too before reflection
// knows its name.
KV_ENUM(TriggerAction, kSampleNamespace, "TriggerAction", kSampleScriptAssembly)
{
    e.Member("Broadcast", TriggerAction::Broadcast);
    e.Member("Replace", TriggerAction::Replace);
    e.Member("Activate", TriggerAction::Activate);
    e.Member("Enable", TriggerAction::Enable);
    e.Member("Animate", TriggerAction::Animate);
    e.Member("Deactivate", TriggerAction::Deactivate);
}

KV_REFLECT(ActionTrigger, kSampleNamespace, "ActionTrigger", kSampleScriptAssembly)
{
    KV_F(action);
    KV_F(target);
    KV_F(source);
    KV_F(triggerCount);
    KV_F(repeatTrigger);
    KV_M(OnTriggerEnter);
    KV_M(FireAction);
}

KV_ENUM(TimedAction, kSampleNamespace, "TimedAction", kSampleScriptAssembly)
{
    e.Member("Activate", TimedAction::Activate);
    e.Member("Deactivate", TimedAction::Deactivate);
    e.Member("Destroy", TimedAction::Destroy);
    e.Member("ReloadScene", TimedAction::ReloadScene);
}

KV_REFLECT(TimedEntry, kSampleNamespace, "TimedEntry", kSampleScriptAssembly)
{
    // An entry is a plain object, not a component, and carries its own serializable mark, as does
    // the list holding it.
    b.Flags(sr::kTypeSerializable);
    KV_F(entryTarget);
    KV_F(entryAction);
    KV_F(entryDelay);
}

KV_REFLECT(TimedEntryList, kSampleNamespace, "TimedEntryList", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(entries);
}

KV_REFLECT(TimedActivator, kSampleNamespace, "TimedActivator", kSampleScriptAssembly)
{
    KV_F(entries);
    // The two coroutines are not listed: Start calls them directly, not by name.
    KV_M(Start);
}

KV_REFLECT(TimedDestructor, kSampleNamespace, "TimedDestructor", kSampleScriptAssembly)
{
    KV_F(lifetime);
    KV_F(detachChildren);
    KV_M(Start);
    // Start schedules this method by name, so the registered name and kSelfDestructMethod must
    // stay the same.
    KV_M(SelfDestruct);
}

KV_ENUM(ContentPlatform, kSampleNamespace, "ContentPlatform", kSampleScriptAssembly)
{
    e.Member("Standard", ContentPlatform::Standard);
    e.Member("Handheld", ContentPlatform::Handheld);
}

KV_REFLECT(PlatformContent, kSampleNamespace, "PlatformContent", kSampleScriptAssembly)
{
    KV_F(contentGroup);
    KV_F(content);
    KV_F(contentBehaviours);
    KV_F(includeChildren);
    KV_M(OnEnable);
    KV_M(RefreshContent);
    KV_M(SetContentActive);
}

KV_REFLECT(ObjectCycler, kSampleNamespace, "ObjectCycler", kSampleScriptAssembly)
{
    KV_F(caption);
    KV_F(cycledObjects);
    // Start sets the index back to 0, so a stored value would have no use.
    KV_F(current).NonSerialized();
    KV_M(Start);
    KV_M(ShowNext);
}

void ActionTrigger::OnTriggerEnter(KolviEngine::Collider*)
{
    FireAction();
}

void ActionTrigger::FireAction()
{
    // Counts down before the test. With a count of 3, entries leave 2, 1 and 0, and the third one
    // acts; the next leaves -1 and does nothing unless repeating.
    --triggerCount;
    if (triggerCount != 0 && !repeatTrigger)
        return;
    Object* chosen = target ? target.Get() : static_cast<Object*>(get_gameObject().Get());
    // The target may be of either type. A behaviour leads to its game object, so most actions work
    // on the object while Enable works on the behaviour itself. Anything else leaves both empty
    // and no action is taken.
    KolviEngine::Behaviour* behaviour = sr::As<KolviEngine::Behaviour>(chosen);
    sr::Ref<GameObject> gameObject(sr::As<GameObject>(chosen));
    if (behaviour)
        gameObject = behaviour->get_gameObject();
    const bool objectAlive = Object::IsTruthy(gameObject.Get());
    switch (action)
    {
    case TriggerAction::Broadcast:
        if (objectAlive)
            gameObject->BroadcastMessage(sr::Autorelease(sr::String::FromUtf8(kTriggeredMessage)),
                                         KolviEngine::SendMessageOptions::RequireReceiver);
        break;
    case TriggerAction::Replace:
        if (objectAlive && Object::IsTruthy(source.Get()))
        {
            // The place is read and the copy made before the old object is destroyed. Only
            // position and rotation are passed on, not the old object's parent or scale.
            const sr::Ref<KolviEngine::Transform> place = gameObject->get_transform();
            Object::Instantiate(source.Get(), place->get_position(), place->get_rotation());
            Object::DestroyObject(gameObject.Get());
        }
        break;
    case TriggerAction::Activate:
    case TriggerAction::Deactivate:
        if (objectAlive)
            gameObject->SetActive(action == TriggerAction::Activate);
        break;
    // Needs a behaviour as target. With a game object, or with no target set, there is no
    // behaviour and nothing happens.
    case TriggerAction::Enable:
        if (Object::IsTruthy(behaviour))
            behaviour->set_enabled(true);
        break;
    case TriggerAction::Animate:
        if (objectAlive)
        {
            const sr::Ref<KolviEngine::Animation> animation = gameObject->GetComponent<KolviEngine::Animation>();
            // Unlike a target that is gone, a live object without an animation is an error.
            if (!Object::IsTruthy(animation.Get()))
                sr::Throw<sr::NullReferenceException>("ActionTrigger: the object has no animation");
            animation->Play(KolviEngine::PlayMode::StopSameLayer);
        }
        break;
    }
}

void TimedActivator::Start()
{
    for (const sr::Ref<TimedEntry>& entry : *entries->entries)
    {
        // Entries before an empty one are already scheduled when this throws; those after it are
        // not.
        if (!entry)
            sr::Throw<sr::NullReferenceException>("TimedActivator: an empty entry");
        switch (entry->entryAction)
        {
        case TimedAction::Activate:
        case TimedAction::Deactivate:
            // Each entry gets its own coroutine, so delays run side by side from Start: 2 and 3
            // seconds end at 2 and 3, not at 5.
            StartCoroutine(SetActiveAfter(entry->entryTarget, entry->entryDelay,
                                          entry->entryAction == TimedAction::Activate));
            break;
        case TimedAction::Destroy:
            Object::Destroy(entry->entryTarget.Get(), entry->entryDelay);
            break;
        case TimedAction::ReloadScene:
            StartCoroutine(ReloadSceneAfter(entry->entryDelay));
            break;
        }
    }
}

// The target is taken by value because the coroutine outlives the call that started it and needs
// its own reference.
sr::Enumerator TimedActivator::SetActiveAfter(sr::Ref<GameObject> target, float delay, bool active)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    // Checked after the wait, since the target can be destroyed while the delay runs.
    if (!Object::IsTruthy(target.Get()))
        sr::Throw<sr::NullReferenceException>("TimedActivator: an entry without its target");
    target->SetActive(active);
}

sr::Enumerator TimedActivator::ReloadSceneAfter(float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    // The level is looked up after the wait, so the one reloaded is whichever is loaded at that
    // moment.
    KolviEngine::Application::LoadLevel(KolviEngine::Application::get_loadedLevel());
}

void TimedDestructor::Start()
{
    Invoke(sr::Autorelease(sr::String::FromUtf8(kSelfDestructMethod)), lifetime);
}

void TimedDestructor::SelfDestruct()
{
    // Must come before the destroy, which would take the attached children along with the object.
    if (detachChildren)
        get_transform()->DetachChildren();
    Object::DestroyObject(get_gameObject().Get());
}

void PlatformContent::SetContentActive(bool on)
{
    // Empty object entries are skipped here, while an empty behaviour entry below throws, after
    // the objects and children have already been switched.
    for (const sr::Ref<GameObject>& object : *content)
        if (object)
            object->SetActive(on);
    if (includeChildren)
    {
        // Covers direct children only and leaves the component's own object as it is.
        const sr::Ref<KolviEngine::Transform> own = get_transform();
        const int32_t count = own->get_childCount();
        for (int32_t i = 0; i < count; ++i)
            own->GetChild(i)->get_gameObject()->SetActive(on);
    }
    for (const sr::Ref<KolviEngine::Behaviour>& behaviour : *contentBehaviours)
    {
        if (!Object::IsTruthy(behaviour.Get()))
            sr::Throw<sr::NullReferenceException>("PlatformContent: an empty behaviour entry");
        behaviour->set_enabled(on);
    }
}

void ObjectCycler::ShowCaption()
{
    if (!cycledObjects)
        sr::Throw<sr::NullReferenceException>("ObjectCycler has no objects");
    const sr::Ref<GameObject>& shown = cycledObjects->At(current);
    if (!Object::IsTruthy(shown.Get()) || !Object::IsTruthy(caption.Get()))
        sr::Throw<sr::NullReferenceException>("ObjectCycler: an empty entry or no caption");
    caption->set_text(shown->get_name().Get());
}

void ObjectCycler::Start()
{
    // Set first, because ShowCaption reads the entry at this index.
    current = 0;
    ShowCaption();
}

void ObjectCycler::ShowNext()
{
    if (!cycledObjects)
        sr::Throw<sr::NullReferenceException>("ObjectCycler has no objects");
    // Wraps at the end: with three objects the index goes 0, 1, 2, 0.
    current = current + 1 < cycledObjects->Count() ? current + 1 : 0;
    for (int32_t i = 0; i < cycledObjects->Count(); ++i)
    {
        const sr::Ref<GameObject>& object = (*cycledObjects)[uintptr_t(i)];
        // Objects ahead of an empty entry have already been switched when this throws, and the
        // caption still shows the earlier name.
        if (!Object::IsTruthy(object.Get()))
            sr::Throw<sr::NullReferenceException>("ObjectCycler: an empty entry");
        object->SetActive(i == current);
    }
    ShowCaption();
}

} // namespace KolviSamples
