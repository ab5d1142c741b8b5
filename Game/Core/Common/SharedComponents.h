#pragma once
// Small components prefabs use for common interface behaviour: objects shown and closed by a
// click, an object pushed aside while it is pressed, a group of objects shown and hidden by pointer callbacks, on/off tabs grouped
// so that turning one on turns the others off, a lock that lets one owner at a time switch a canvas, and an object that hides
// itself a while after each showing.
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace GameCore
{
// On a click of its object (its button, else the pointer relay's click), shows the objects whose
// flag is set and closes the others (through their closing effect when they have one), then plays
// the common click sound.
class ClickShowHide final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ClickShowHide, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNoObjectsText = "ClickShowHide has no objects";
    static constexpr const char* kNoFlagsText = "ClickShowHide has no show flags";
    static constexpr const char* kLengthText = "ClickShowHide has not one show flag per object";

    void Start();
    // Mismatched or missing arrays are logged and change nothing; missing objects are skipped.
    void Apply();

    sr::Ref<sr::Array<sr::Ref<KolviEngine::GameObject>>> objects;
    sr::Ref<sr::Array<bool>> showFlags;

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<KolviEngine::UI::Button> m_Button;
};

// Offsets its local position and scale while pressed and restores them.
class PressOffset final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PressOffset, KolviEngine::UserBehaviour)
public:
    void Start();
    void Press();
    void Release();
    void PressInverse();
    // Down and enter press, up and exit release, a click does nothing.
    void OnPointerDown(sr::Object*) { Press(); }
    void OnPointerEnter(sr::Object*) { Press(); }
    void OnPointerUp(sr::Object*) { Release(); }
    void OnPointerExit(sr::Object*) { Release(); }
    void OnPointerClick(sr::Object*) {}

    KolviEngine::Vector3 positionOffset;
    KolviEngine::Vector3 scaleOffset;
    KolviEngine::Vector3 restPosition;
    KolviEngine::Vector3 restScale;

private:
    void Apply(float sign);
};

// Hidden at start; shown by the pointer relay's third callback, hidden by its fourth.
class GroupActivator final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GroupActivator, KolviEngine::UserBehaviour)
public:
    void Start();
    // A missing entry raises NullReferenceException.
    void SetAll(bool active);
    void ShowAll() { SetAll(true); }
    void HideAll() { SetAll(false); }

    sr::Ref<sr::Array<sr::Ref<KolviEngine::GameObject>>> objects;
};

class TabGroup;

// An on/off button with an on look and an off look; a click toggles it.
class TabToggle final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TabToggle, KolviEngine::UserBehaviour)
public:
    void Start();
    void SetOn(bool value);
    // The click: the other state, the changed event, and the group's selection when now on.
    void Toggle();
    std::string Id() const;

    sr::Ref<TabGroup> group;
    sr::Ref<KolviEngine::GameObject> onLook;
    sr::Ref<KolviEngine::GameObject> offLook;
    sr::Ref<sr::String> id = sr::String::Empty();
    bool on = false;
    sr::Ref<KolviEngine::EngineEvent<bool>> changed = sr::New<KolviEngine::EngineEvent<bool>>();
};

// The toggles by id (each id once, in the order registered); selecting an id turns that toggle on
// and every other off.
class TabGroup final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TabGroup, KolviEngine::UserBehaviour)
public:
    void Register(TabToggle* toggle);
    void OnToggledOn(TabToggle* toggle);
    // The id is trimmed; an unknown id is logged and changes nothing.
    void Select(const std::string& id);
    // The registered toggle of the id, or none.
    sr::Ref<TabToggle> Find(const std::string& id) const;

    sr::Ref<sr::String> initialId = sr::String::Empty();

private:
    sr::Vector<std::pair<std::string, sr::Ref<TabToggle>>> m_Toggles;
};

// Lets one owner at a time switch its target's canvas on and off. The first requester while there
// is no owner becomes the owner; the owner stays until Release or ClearOwner. Release tells the
// owner to put its work back by sending it the message "PutBack" (no receiver required), so the
// lock knows nothing of its owners' classes.
class OwnerLock final : public KolviEngine::UserBehaviour
{
    KV_CLASS(OwnerLock, KolviEngine::UserBehaviour)
public:
    // The child whose object becomes the target when none is set.
    static constexpr const char* kTargetChildName = "LockCanvas";
    static constexpr const char* kPutBackMessage = "PutBack";
    static constexpr const char* kReleasedText = "OwnerLock released";
    static constexpr const char* kNoCanvasText = "OwnerLock target has no Canvas";

    void Start();
    // Takes the requester as owner when there is none, then switches the canvas when the requester
    // is the owner; anyone else changes nothing.
    void SetCanvasEnabled(KolviEngine::Object* requester, bool enabled);
    // Switches the canvas off, sends the owner "PutBack" and clears it, and sets the lock free.
    void Release();
    void ClearOwner() { owner = nullptr; }
    bool get_Free() const { return free; }
    void set_Free(bool value) { free = value; }

    sr::Ref<KolviEngine::GameObject> target;
    sr::Ref<KolviEngine::Object> owner;
    bool free = true;

private:
    // A target without a canvas (or no target) is logged and left alone.
    void SwitchCanvas(bool enabled);
};

// Hides its object `Seconds` after it is shown; each showing starts the wait again, so an effect
// switched off and on to restart it goes away again.
class HideAfterSeconds final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HideAfterSeconds, KolviEngine::UserBehaviour)
public:
    float Seconds = 1.0f;
    void OnEnable() { StartCoroutine(HideLater(get_gameObject(), Seconds)); }
    // For a behaviour with a fixed wait of its own.
    static sr::Enumerator HideLater(sr::Ref<KolviEngine::GameObject> object, float seconds);
};
} // namespace GameCore
