#pragma once
// The toggle, an on/off control that fades its check graphic and raises its value event, and the
// toggle group, which keeps at most one member on (and one always on unless switching off is
// allowed). Main thread only.
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Selectable.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"

namespace KolviEngine::UI {

class ToggleGroup;

enum class ToggleTransition : int32_t
{
    None = 0,
    Fade = 1,
};
KV_ENUM_DECL(ToggleTransition);

class ToggleEvent final : public EngineEvent<bool>
{
    KV_CLASS(ToggleEvent, EngineEvent<bool>)
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public IRebuildableElement
{
    KV_CLASS(Toggle, Selectable)
public:
    bool get_isOn() const { return m_IsOn; }
    void set_isOn(bool value) { Set(value); }
    // Nothing when the state is already the value; else stores it, applies the group's rules,
    // plays the effect and, when asked, raises the value event.
    void Set(bool value, bool sendCallback = true);
    sr::Ref<ToggleGroup> get_group() const { return m_Group; }
    // Leaves the old group, joins the new one (turning its others off when this is on).
    void set_group(sr::Ref<ToggleGroup> value);
    // Fades the check graphic in or out over 0.1 s of unscaled time, or at once.
    void PlayEffect(bool instant);

    void OnPointerClick(PointerEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;

    // The toggle never queues itself; the element operations do nothing.
    void Rebuild(RebuildStage) override {}
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return UIBehaviourBase::IsDestroyed(); }
    sr::Ref<Transform> GetTransform() override { return get_transform(); }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { PlayEffect(true); }
    void OnDidApplyAnimationProperties() override;

    ToggleTransition m_ToggleTransition = ToggleTransition::Fade;
    sr::Ref<Graphic> m_Graphic;
    sr::Ref<ToggleEvent> m_OnValueChanged = sr::New<ToggleEvent>();

private:
    template <class>
    friend class sr::ClassBuilder;
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void InternalToggle();

    sr::Ref<ToggleGroup> m_Group;
    bool m_IsOn = false;
};

class ToggleGroup final : public UIBehaviourBase
{
    KV_CLASS(ToggleGroup, UIBehaviourBase)
public:
    ToggleGroup();

    bool get_allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other member off; a toggle that is no member raises an argument error.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn();
    // The members that are on, in member order.
    sr::Ref<sr::List<sr::Ref<Toggle>>> ActiveToggles();
    // Every member off, even when switching off is not allowed.
    void SetAllTogglesOff();

private:
    template <class>
    friend class sr::ClassBuilder;
    bool m_AllowSwitchOff = false;
    sr::Ref<sr::List<sr::Ref<Toggle>>> m_Toggles;
};

} // namespace KolviEngine::UI
