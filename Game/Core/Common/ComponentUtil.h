#pragma once
// The callback types the game passes around, the behaviours that keep an object across scene
// loads and relay pointer notifications to plain callbacks, and functions that get or add
// components and build child objects.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Events/EventInterfaces.h"

namespace GameCore
{
using ObjectCallback = sr::Func<void(sr::Ref<KolviEngine::GameObject>)>;
using TextCallback = sr::Func<void(sr::Ref<sr::Object>)>;
using SimpleCallback = sr::Func<void()>;
// A callback native code also supplies (its text then a C string freed after the call).
using NativeTextCallback = sr::Func<void(int32_t, int32_t, sr::Ref<sr::String>)>;

// Keeps its object alive across every later scene load.
class PersistentObject final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PersistentObject, KolviEngine::UserBehaviour)
public:
    void Awake();
};

// A button that hands its text to its callback when clicked. Its object must carry a button.
class TextButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TextButton, KolviEngine::UserBehaviour)
public:
    sr::Ref<sr::String> Text = sr::String::Empty();
    sr::Ref<TextCallback> Clicked;

    // Binds the click once; without a button on the object it raises NullReferenceException.
    void Start();
    void OnClick();

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<KolviEngine::UI::Button> m_Button;
};

// Nine slots, one for each of the widget layer's pointer and selection notifications it answers;
// slot 1 is the click. A notification calls its slot, when set, with the relay's own object.
// The relay is the event system's handler of each kind, so a finger's events reach it.
class PointerEventRelay final : public KolviEngine::UserBehaviour,
                                public KolviEngine::UI::IPointerClickHandler,
                                public KolviEngine::UI::IPointerDownHandler,
                                public KolviEngine::UI::IPointerUpHandler,
                                public KolviEngine::UI::IPointerEnterHandler,
                                public KolviEngine::UI::IPointerExitHandler,
                                public KolviEngine::UI::ISelectHandler,
                                public KolviEngine::UI::IDeselectHandler,
                                public KolviEngine::UI::IBeginDragHandler,
                                public KolviEngine::UI::IEndDragHandler
{
    KV_CLASS(PointerEventRelay, KolviEngine::UserBehaviour)
public:
    static constexpr int kSlotCount = 9;
    enum Slot : int
    {
        Click = 0,
        Down,
        Up,
        Enter,
        Exit,
        Select,
        Deselect,
        BeginDrag,
        EndDrag,
    };

    sr::Ref<ObjectCallback>& Callback(Slot slot) { return m_Slots[size_t(slot)]; }
    // Combines another callback into a slot, after those already there.
    void Combine(Slot slot, ObjectCallback* callback);
    void ClearCallbacks();

    // The widget layer's notifications (their event data is not used).
    void OnPointerClick(KolviEngine::UI::PointerEventData*) override { Raise(Click); }
    void OnPointerDown(KolviEngine::UI::PointerEventData*) override { Raise(Down); }
    void OnPointerUp(KolviEngine::UI::PointerEventData*) override { Raise(Up); }
    void OnPointerEnter(KolviEngine::UI::PointerEventData*) override { Raise(Enter); }
    void OnPointerExit(KolviEngine::UI::PointerEventData*) override { Raise(Exit); }
    void OnSelect(KolviEngine::UI::BaseEventData*) override { Raise(Select); }
    void OnDeselect(KolviEngine::UI::BaseEventData*) override { Raise(Deselect); }
    void OnBeginDrag(KolviEngine::UI::PointerEventData*) override { Raise(BeginDrag); }
    void OnEndDrag(KolviEngine::UI::PointerEventData*) override { Raise(EndDrag); }

private:
    void Raise(Slot slot);
    sr::Vector<sr::Ref<ObjectCallback>> m_Slots = sr::Vector<sr::Ref<ObjectCallback>>(kSlotCount);
};

struct ComponentUtil
{
    // The object's relay, added when it has none.
    static sr::Ref<PointerEventRelay> GetOrAddComponent(KolviEngine::GameObject* object);
    static sr::Ref<sr::String> EmptyText() { return sr::String::Empty(); }
    // A scene without an event system gets one, with a standalone module that is always active
    // and a touch module.
    static void EnsureEventSystem();

    // A copy of the current game's prefab of that name, named after it, under the parent (keeping
    // its world position), and its component T (added when missing); none when the prefab is not
    // loaded.
    template<class T>
    static sr::Ref<T> AddNamedPrefab(sr::String* prefabName, KolviEngine::Transform* parent)
    {
        const sr::Ref<KolviEngine::GameObject> copy = InstantiateNamedPrefab(prefabName, parent);
        return copy ? GetOrAdd<T>(copy.Get()) : nullptr;
    }

    // A new object of that name under the parent (keeping its world position), with its local
    // transform reset, and its component T (added when missing).
    template<class T>
    static sr::Ref<T> CreateChild(KolviEngine::Transform* parent, sr::String* name)
    {
        return GetOrAdd<T>(NewChild(parent, name).Get());
    }

private:
    template<class T>
    static sr::Ref<T> GetOrAdd(KolviEngine::GameObject* object)
    {
        if (sr::Ref<T> found = sr::Cast<T>(object->GetComponent(sr::TypeOf<T>())))
            return found;
        return sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
    }
    static sr::Ref<KolviEngine::GameObject> NewChild(KolviEngine::Transform* parent, sr::String* name);
    static sr::Ref<KolviEngine::GameObject> InstantiateNamedPrefab(sr::String* prefabName,
                                                                   KolviEngine::Transform* parent);
};
} // namespace GameCore
