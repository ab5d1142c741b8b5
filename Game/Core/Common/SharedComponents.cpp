/*
 * Interface behaviours that react to pointer events by switching objects, transforms or a canvas.
 * Most hook themselves up in Start, through a button or the object's PointerEventRelay, so Start
 * has to run before a click has any effect. A tab click goes from TabToggle to its TabGroup, which
 * calls back into SetOn on each registered toggle; the other components work alone on their own
 * fields. OwnerLock is called directly by its users, and HideAfterSeconds runs as a coroutine.
 */
#include "Game/Core/Common/SharedComponents.h"

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "ScriptAPI/Core/Logging.h"

namespace GameCore
{
namespace
{
constexpr const char* kTabTag = "TabGroup";

// Cuts blanks at both ends and keeps inner ones: "  b " becomes "b".
std::string Trimmed(const std::string& text)
{
    const char* const spaces = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(spaces);
    // Text of blanks alone has no first character to keep; without this exit substr would get npos
    // as its start and throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

void SetActive(const sr::Ref<KolviEngine::GameObject>& object, bool active)
{
    if (object)
        object->SetActive(active);
}

std::string NameOf(KolviEngine::Object* object)
{
    return Utf8(object->get_name().Get());
}
} // namespace

KV_REFLECT(ClickShowHide, kCoreNamespace, "ClickShowHide", kGameAssembly)
{
    KV_F(objects);
    KV_F(showFlags);
    KV_F(m_Button).Private();
    KV_M(Start);
    KV_M(Apply);
}

void ClickShowHide::Start()
{
    m_Button = GetComponent<KolviEngine::UI::Button>();
    if (m_Button)
    {
        // With a button, Apply has this one route and the relay is not added.
        m_Button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&ClickShowHide::Apply>(this));
        return;
    }
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    const sr::Ref<ClickShowHide> self(this);
    // This assigns the relay's click callback, while GroupActivator and TabToggle join theirs on
    // with Combine.
    relay->Callback(PointerEventRelay::Click) =
        ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) { self->Apply(); });
}

void ClickShowHide::Apply()
{
    // The missing arrays are ruled out before their lengths are compared, and everything is
    // checked before the first object is touched, so a refused click also plays no sound.
    const char* const error = !objects ? kNoObjectsText
                              : !showFlags ? kNoFlagsText
                              : objects->Length() != showFlags->Length() ? kLengthText
                                                                         : nullptr;
    if (error)
    {
        LogWithStack(error, "ClickShowHide");
        return;
    }
    for (uintptr_t i = 0; i < objects->Length(); ++i)
    {
        const sr::Ref<KolviEngine::GameObject> object = (*objects)[i];
        if (!object)
            continue;
        if ((*showFlags)[i])
            object->SetActive(true);
        else if (const sr::Ref<GameHall::ScaleOutCloser> closer = object->GetComponent<GameHall::ScaleOutCloser>())
            closer->Close();
        else
            object->SetActive(false);
    }
    GameSoundManager::PlayCommonEffect();
}

KV_REFLECT(PressOffset, kCoreNamespace, "PressOffset", kGameAssembly)
{
    // The vectors are plain members: the script API's vector has no registered script form yet.
    KV_M(Start);
    KV_M(OnPointerDown);
    KV_M(OnPointerEnter);
    KV_M(OnPointerUp);
    KV_M(OnPointerExit);
    KV_M(OnPointerClick);
}

// Records the pose that every later press and release is computed from, so it must run before the
// first of them. A move made by other code afterwards is overwritten at the next Apply.
void PressOffset::Start()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    restPosition = transform->get_localPosition();
    restScale = transform->get_localScale();
}

void PressOffset::Press()
{
    Apply(1.0f);
}

void PressOffset::Release()
{
    Apply(0.0f);
}

void PressOffset::PressInverse()
{
    Apply(-1.0f);
}

// Works from the rest pose and not from the current one, so a down followed by an enter offsets
// once. With rest x 0.1 and offset 0.7, sign 1 gives 0.8, -1 gives -0.6 and 0 gives 0.1 again.
void PressOffset::Apply(float sign)
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    transform->set_localScale(restScale + scaleOffset * sign);
    transform->set_localPosition(restPosition + positionOffset * sign);
}

KV_REFLECT(GroupActivator, kCoreNamespace, "GroupActivator", kGameAssembly)
{
    KV_F(objects);
    KV_M(Start);
}

void GroupActivator::Start()
{
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    const sr::Ref<GroupActivator> self(this);
    relay->Combine(PointerEventRelay::Up,
                   ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) { self->ShowAll(); }).Get());
    relay->Combine(PointerEventRelay::Enter,
                   ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) { self->HideAll(); }).Get());
    SetAll(false);
}

// Goes in array order, so the entries before a missing one are already switched when the exception
// is raised.
void GroupActivator::SetAll(bool active)
{
    if (!objects)
        sr::ThrowNullReference();
    for (uintptr_t i = 0; i < objects->Length(); ++i)
    {
        const sr::Ref<KolviEngine::GameObject> object = (*objects)[i];
        if (!object)
            sr::ThrowNullReference();
        object->SetActive(active);
    }
}

KV_REFLECT(TabToggle, kCoreNamespace, "TabToggle", kGameAssembly)
{
    KV_F(group);
    KV_F(onLook);
    KV_F(offLook);
    KV_F(id);
    KV_F(on);
    KV_F(changed);
    KV_M(Start);
}

std::string TabToggle::Id() const
{
    return Utf8(id.Get());
}

// The id is settled first because the group stores it as the key and Select looks for a trimmed
// one. The object's name stands in only for an empty id.
void TabToggle::Start()
{
    const std::string given = Id();
    id = sr::String::FromUtf8(Trimmed(given.empty() ? NameOf(get_gameObject().Get()) : given));
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    const sr::Ref<TabToggle> self(this);
    relay->Combine(PointerEventRelay::Click,
                   ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) { self->Toggle(); }).Get());
    // Registering comes last: the group reads the id and may call SetOn straight back to apply its
    // initial tab.
    if (group)
        group->Register(this);
}

// Changes the state and the looks only. It neither raises the changed event nor tells the group,
// which lets TabGroup::Select call it on every toggle without starting another selection.
void TabToggle::SetOn(bool value)
{
    const sr::Ref<sr::String> line =
        sr::String::FromUtf8(NameOf(get_gameObject().Get()) + " turned on: " + (value ? "True" : "False"));
    KolviEngine::Debug::Log(line.Get());
    on = value;
    SetActive(onLook, on);
    SetActive(offLook, !on);
}

// Listeners hear of the new state before the group turns the other tabs off. `on` is read again
// after them, so a listener that switches this toggle off also prevents the selection.
void TabToggle::Toggle()
{
    SetOn(!on);
    changed->Invoke(on);
    if (group && on)
        group->OnToggledOn(this);
}

KV_REFLECT(TabGroup, kCoreNamespace, "TabGroup", kGameAssembly)
{
    KV_F(initialId);
    b.Trace(&TabGroup::m_Toggles);
}

sr::Ref<TabToggle> TabGroup::Find(const std::string& id) const
{
    for (const auto& [key, toggle] : m_Toggles)
        if (key == id)
            return toggle;
    return nullptr;
}

// The first toggle of an id keeps it. A later one with the same id is left out, so Select does not
// drive it, though its own click still toggles it.
void TabGroup::Register(TabToggle* toggle)
{
    const std::string id = toggle->Id();
    if (Find(id))
        return;
    Log("registering " + NameOf(toggle->get_gameObject().Get()) + " as " + id, kTabTag);
    m_Toggles.emplace_back(id, sr::Ref<TabToggle>(toggle));
    const std::string initial = Utf8(initialId.Get());
    // Without an initial id each toggle keeps the state it came with. With "b" as the initial id,
    // "a" is turned off and "b" on as each registers.
    if (!initial.empty())
        toggle->SetOn(id == initial);
}

void TabGroup::OnToggledOn(TabToggle* toggle)
{
    Log(NameOf(toggle->get_gameObject().Get()) + " (" + toggle->Id() + ") was turned on", kTabTag);
    Select(toggle->Id());
}

void TabGroup::Select(const std::string& id)
{
    const std::string wanted = Trimmed(id);
    if (!Find(wanted))
    {
        Log("no tab of the id " + wanted, kTabTag);
        return;
    }
    // The loop runs over a copy, so a toggle that registers while SetOn switches objects cannot
    // invalidate the iteration.
    for (const auto& [key, toggle] : sr::Vector<std::pair<std::string, sr::Ref<TabToggle>>>(m_Toggles))
        toggle->SetOn(key == wanted);
}

KV_REFLECT(OwnerLock, kCoreNamespace, "OwnerLock", kGameAssembly)
{
    KV_F(target);
    KV_F(owner);
    KV_F(free);
    KV_M(Start);
}

void OwnerLock::Start()
{
    if (target)
        return;
    const sr::Ref<sr::String> name = sr::String::FromUtf8(kTargetChildName);
    if (const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(name.Get()))
        target = child->get_gameObject();
}

// Ownership is taken before the canvas is looked up, so a requester becomes the owner even when
// there is no canvas to switch. The free flag is not consulted here; the lock's users keep it.
void OwnerLock::SetCanvasEnabled(KolviEngine::Object* requester, bool enabled)
{
    if (!owner)
        owner = requester;
    if (owner == sr::Ref<KolviEngine::Object>(requester))
        SwitchCanvas(enabled);
}

// The owner is cleared only after its message, so a PutBack handler that calls SetCanvasEnabled
// still counts as the owner. Any caller may release, not just the owner.
void OwnerLock::Release()
{
    SwitchCanvas(false);
    if (owner)
    {
        const sr::Ref<sr::String> message = sr::String::FromUtf8(kPutBackMessage);
        const auto options = KolviEngine::SendMessageOptions::DontRequireReceiver;
        // An owner may be a component or a whole object, and each has its own SendMessage. An
        // owner of another kind gets no message but is still cleared.
        if (auto* component = sr::As<KolviEngine::Component>(owner.Get()))
            component->SendMessage(message.Get(), options);
        else if (auto* object = sr::As<KolviEngine::GameObject>(owner.Get()))
            object->SendMessage(message.Get(), nullptr, options);
        ClearOwner();
    }
    free = true;
    Log(kReleasedText, "OwnerLock");
}

void OwnerLock::SwitchCanvas(bool enabled)
{
    const sr::Ref<KolviEngine::Canvas> canvas = target ? target->GetComponent<KolviEngine::Canvas>() : nullptr;
    if (!canvas)
    {
        LogWithStack(kNoCanvasText, "OwnerLock");
        return;
    }
    canvas->set_enabled(enabled);
}

KV_REFLECT(HideAfterSeconds, kCoreNamespace, "HideAfterSeconds", kGameAssembly)
{
    KV_F(Seconds);
    KV_M(OnEnable);
}

// Both parameters are taken by value because the coroutine goes on after the call has returned.
// The object is tested after the wait, since it may be gone by then.
sr::Enumerator HideAfterSeconds::HideLater(sr::Ref<KolviEngine::GameObject> object, float seconds)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(seconds);
    if (object)
        object->SetActive(false);
}
} // namespace GameCore
