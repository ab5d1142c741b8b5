/*
 * Switches a state on and off, fades a graphic to match and lets a group hold its members to one
 * choice. Clicks and submits pass through InternalToggle to Toggle::Set, which stores the state,
 * consults the group, plays the effect and raises the event. When a toggle goes on, the group's
 * NotifyToggleOn calls back into Set on the other members, so their events come before its own. A
 * toggle has to be registered before it can notify; OnEnable joins the group and OnDisable leaves
 * it.
 */
#include "UI/Controls/Toggle.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Math/Mathf.h"
#include "UI/Graphics/Graphic.h"

namespace KolviEngine::UI {

KV_ENUM(ToggleTransition, kUINamespace, "Toggle/ToggleTransition", kUIAssembly)
{
    e.Member("None", ToggleTransition::None);
    e.Member("Fade", ToggleTransition::Fade);
}

KV_REFLECT(ToggleEvent, kUINamespace, "Toggle/ToggleEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(Toggle, kUINamespace, "Toggle", kUIAssembly)
{
    KV_F(m_ToggleTransition);
    KV_F(m_Graphic);
    KV_F(m_Group).Private().Attr<SerializeField>();
    KV_F(m_OnValueChanged);
    KV_F(m_IsOn).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(sr::Autorelease(sr::String::FromUtf8("m_IsActive")));
    KV_M(get_isOn);
    KV_M(set_isOn);
    KV_M(get_group);
    KV_M(set_group);
    KV_M(OnPointerClick);
    KV_M(OnSubmit);
    b.Implements<IPointerClickHandler>();
    b.Implements<ISubmitHandler>();
    b.Implements<IRebuildableElement>();
}

KV_REFLECT(ToggleGroup, kUINamespace, "ToggleGroup", kUIAssembly)
{
    KV_F(m_AllowSwitchOff).Private();
    KV_F(m_Toggles).Private();
    KV_M(get_allowSwitchOff);
    KV_M(set_allowSwitchOff);
    KV_M(NotifyToggleOn);
    KV_M(AnyTogglesOn);
    KV_M(SetAllTogglesOff);
}

namespace {
constexpr float kToggleFadeSeconds = 0.1f;
} // namespace

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is asked, because AnyTogglesOn counts this toggle too. Switching off
    // the last member on, without allowSwitchOff, puts m_IsOn back to true, and the event then
    // carries true. When B goes on and the group turns A off, A stays off, since B already counts
    // as on.
    m_IsOn = value;
    if (Object::IsTruthy(m_Group.Get()) && IsActive())
    {
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(this);
        }
    }
    PlayEffect(m_ToggleTransition == ToggleTransition::None);
    if (sendCallback)
        m_OnValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (!Object::IsTruthy(m_Graphic.Get()))
        return;
    m_Graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kToggleFadeSeconds, true);
}

// With setMemberValue false the m_Group field survives, so OnDisable can leave the list and
// OnEnable can join the same group again.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    const sr::Ref<ToggleGroup> oldGroup = m_Group;
    if (Object::IsTruthy(oldGroup.Get()))
        oldGroup->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = newGroup;
    if (Object::IsTruthy(m_Group.Get()) && IsActive())
        m_Group->RegisterToggle(this);
    // Comes after the registration, as NotifyToggleOn throws for a toggle that is not in the list.
    if (Object::IsTruthy(newGroup) && newGroup != oldGroup.Get() && m_IsOn && IsActive())
        m_Group->NotifyToggleOn(this);
}

void Toggle::set_group(sr::Ref<ToggleGroup> value)
{
    SetToggleGroup(value.Get(), true);
    PlayEffect(true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    Set(!m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData* eventData)
{
    if (eventData && eventData->button == InputButton::Left)
        InternalToggle();
}

void Toggle::OnSubmit(BaseEventData*)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group.Get(), false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

// The renderer's alpha tells what was last shown. If animation wrote m_IsOn directly, the field is
// first put back to the shown state so that Set sees a change and runs the group rules, effect and
// event: alpha 0 with m_IsOn true becomes false, then Set(true).
void Toggle::OnDidApplyAnimationProperties()
{
    if (Object::IsTruthy(m_Graphic.Get()))
    {
        const bool shown = !Mathf::Approximately(m_Graphic->GetCanvasRenderer()->GetColor().a, 0.0f);
        if (m_IsOn != shown)
        {
            m_IsOn = shown;
            Set(!shown);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

ToggleGroup::ToggleGroup() : m_Toggles(sr::New<sr::List<sr::Ref<Toggle>>>()) {}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    const sr::Ref<Toggle> member(toggle);
    if (!m_Toggles->Contains(member))
        m_Toggles->Add(member);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    m_Toggles->Remove(sr::Ref<Toggle>(toggle));
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    if (!toggle || !m_Toggles->Contains(sr::Ref<Toggle>(toggle)))
    {
        const std::string name = Object::IsTruthy(toggle) ? toggle->get_name()->ToUtf8() : "null";
        sr::Throw<sr::ArgumentException>("Toggle " + name + " is not part of ToggleGroup " + get_name()->ToUtf8());
    }
    // A member's own event may change the list; walk a snapshot.
    const sr::Ref<sr::Array<sr::Ref<Toggle>>> members = m_Toggles->ToArray();
    for (const sr::Ref<Toggle>& member : *members)
        if (member.Get() != toggle)
            member->set_isOn(false);
}

// Walks the live list without a snapshot, since get_isOn just reads a field and raises no event.
bool ToggleGroup::AnyTogglesOn()
{
    for (const sr::Ref<Toggle>& member : *m_Toggles)
        if (member->get_isOn())
            return true;
    return false;
}

// Builds a new list, so the caller can change it without touching the membership.
sr::Ref<sr::List<sr::Ref<Toggle>>> ToggleGroup::ActiveToggles()
{
    sr::Ref<sr::List<sr::Ref<Toggle>>> active = sr::New<sr::List<sr::Ref<Toggle>>>();
    for (const sr::Ref<Toggle>& member : *m_Toggles)
        if (member->get_isOn())
            active->Add(member);
    return active;
}

// Switching off is allowed for the duration; otherwise the last member on would turn itself back
// on in Set. The former setting is restored afterwards.
void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    m_AllowSwitchOff = true;
    const sr::Ref<sr::Array<sr::Ref<Toggle>>> members = m_Toggles->ToArray();
    for (const sr::Ref<Toggle>& member : *members)
        member->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}

} // namespace KolviEngine::UI
