/*
 * Shows a control's interaction state and moves the selection between controls. Pointer and
 * selection handlers set flags, from which UpdateSelectionState picks a state;
 * InternalEvaluateAndTransitionToSelectionState puts Disabled in its place where needed, and
 * DoStateTransition shows it as a tint, a sprite or an animator trigger. Enabled controls are kept
 * in one static list shared by all, where each knows its own slot and leaves an empty one when it
 * goes. FindSelectable searches that list for the best neighbour in a direction, and OnMove hands
 * the selection to it.
 */
#include "UI/Controls/Selectable.h"

#include <cmath>
#include <limits>

#include "ScriptAPI/Animator.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "UI/Graphics/Image.h"

namespace KolviEngine::UI {


KV_ENUM(Transition, kUINamespace, "Selectable/Transition", kUIAssembly)
{
    e.Member("None", Transition::None);
    e.Member("ColorTint", Transition::ColorTint);
    e.Member("SpriteSwap", Transition::SpriteSwap);
    e.Member("Animation", Transition::Animation);
}

KV_ENUM(SelectionState, kUINamespace, "Selectable/SelectionState", kUIAssembly)
{
    e.Member("Normal", SelectionState::Normal);
    e.Member("Highlighted", SelectionState::Highlighted);
    e.Member("Pressed", SelectionState::Pressed);
    e.Member("Disabled", SelectionState::Disabled);
}

KV_ENUM(NavigationMode, kUINamespace, "Navigation/Mode", kUIAssembly)
{
    e.Member("None", NavigationMode::None);
    e.Member("Horizontal", NavigationMode::Horizontal);
    e.Member("Vertical", NavigationMode::Vertical);
    e.Member("Automatic", NavigationMode::Automatic);
    e.Member("Explicit", NavigationMode::Explicit);
}

KV_STRUCT(ColorBlock, kUINamespace, "ColorBlock", kUIAssembly)
{
    KV_F(m_NormalColor).Private().Attr<FormerlySerializedAsAttribute>(FormerName("normalColor"));
    // Two former names lead here, so a colour saved as m_SelectedColor also ends up as the
    // highlighted one.
    KV_F(m_HighlightedColor)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(FormerName("highlightedColor"))
        .Attr<FormerlySerializedAsAttribute>(FormerName("m_SelectedColor"));
    KV_F(m_PressedColor).Private().Attr<FormerlySerializedAsAttribute>(FormerName("pressedColor"));
    KV_F(m_DisabledColor).Private().Attr<FormerlySerializedAsAttribute>(FormerName("disabledColor"));
    KV_F(m_ColorMultiplier).Private();
    KV_F(m_FadeDuration).Private().Attr<FormerlySerializedAsAttribute>(FormerName("fadeDuration"));
}

KV_STRUCT(SpriteState, kUINamespace, "SpriteState", kUIAssembly)
{
    KV_F(m_HighlightedSprite)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(FormerName("m_SelectedSprite"))
        .Attr<FormerlySerializedAsAttribute>(FormerName("highlightedSprite"));
    KV_F(m_PressedSprite).Private().Attr<FormerlySerializedAsAttribute>(FormerName("pressedSprite"));
    KV_F(m_DisabledSprite).Private().Attr<FormerlySerializedAsAttribute>(FormerName("disabledSprite"));
}

KV_REFLECT(AnimationTriggers, kUINamespace, "AnimationTriggers", kUIAssembly)
{
    KV_F(m_NormalTrigger).Private().Attr<FormerlySerializedAsAttribute>(FormerName("normalTrigger"));
    KV_F(m_HighlightedTrigger)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(FormerName("highlightedTrigger"))
        .Attr<FormerlySerializedAsAttribute>(FormerName("m_SelectedTrigger"));
    KV_F(m_PressedTrigger).Private().Attr<FormerlySerializedAsAttribute>(FormerName("pressedTrigger"));
    KV_F(m_DisabledTrigger).Private().Attr<FormerlySerializedAsAttribute>(FormerName("disabledTrigger"));
}

KV_STRUCT(Navigation, kUINamespace, "Navigation", kUIAssembly)
{
    KV_F(m_Mode).Private().Attr<FormerlySerializedAsAttribute>(FormerName("mode"));
    KV_F(m_SelectOnUp).Private().Attr<FormerlySerializedAsAttribute>(FormerName("selectOnUp"));
    KV_F(m_SelectOnDown).Private().Attr<FormerlySerializedAsAttribute>(FormerName("selectOnDown"));
    KV_F(m_SelectOnLeft).Private().Attr<FormerlySerializedAsAttribute>(FormerName("selectOnLeft"));
    KV_F(m_SelectOnRight).Private().Attr<FormerlySerializedAsAttribute>(FormerName("selectOnRight"));
}

KV_REFLECT(Selectable, kUINamespace, "Selectable", kUIAssembly)
{
    KV_F(m_Navigation).Private().Attr<FormerlySerializedAsAttribute>(FormerName("navigation"));
    KV_F(m_Transition).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("transition"));
    KV_F(m_Colors).Private().Attr<FormerlySerializedAsAttribute>(FormerName("colors"));
    KV_F(m_SpriteState).Private().Attr<FormerlySerializedAsAttribute>(FormerName("spriteState"));
    KV_F(m_AnimationTriggers).Private().Attr<FormerlySerializedAsAttribute>(FormerName("animationTriggers"));
    KV_F(m_Interactable).Private().Attr<SerializeField>();
    KV_F(m_TargetGraphic)
        .Private()
        .Attr<SerializeField>()
        .Attr<FormerlySerializedAsAttribute>(FormerName("m_HighlightGraphic"))
        .Attr<FormerlySerializedAsAttribute>(FormerName("highlightGraphic"));
    // These three carry no SerializeField: they are worked out again at run time from the canvas
    // groups and the input.
    KV_F(m_GroupsAllowInteraction).Private();
    KV_F(m_CurrentSelectionState).Private();
    KV_F(m_CanvasGroupCache).Private();
    KV_M(get_interactable);
    KV_M(set_interactable);
    KV_M(IsInteractable);
    KV_M(Select);
    b.Implements<IMoveHandler>();
    b.Implements<IPointerDownHandler>();
    b.Implements<IPointerUpHandler>();
    b.Implements<IPointerEnterHandler>();
    b.Implements<IPointerExitHandler>();
    b.Implements<ISelectHandler>();
    b.Implements<IDeselectHandler>();
}

// May hold empty slots between a disable and the next compaction, so readers go through
// get_allSelectables and only the upkeep code uses Slots.
sr::StaticRef<sr::List<sr::Ref<Selectable>>> Selectable::s_List;

// Value types.

ColorBlock ColorBlock::get_defaultColorBlock()
{
    ColorBlock block;
    block.m_NormalColor = Color32{255, 255, 255, 255}.ToColor();
    block.m_HighlightedColor = Color32{245, 245, 245, 255}.ToColor();
    block.m_PressedColor = Color32{200, 200, 200, 255}.ToColor();
    // The pressed grey at an alpha of 128 / 255, about half transparent.
    block.m_DisabledColor = Color32{200, 200, 200, 128}.ToColor();
    block.m_ColorMultiplier = 1;
    block.m_FadeDuration = 0.1f;
    return block;
}

// A field added to the block has to be compared here too, or two blocks that differ only in it
// count as equal.
bool ColorBlock::operator==(const ColorBlock& other) const
{
    return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
           m_PressedColor == other.m_PressedColor && m_DisabledColor == other.m_DisabledColor &&
           m_ColorMultiplier == other.m_ColorMultiplier && m_FadeDuration == other.m_FadeDuration;
}

namespace {

// References are compared by the engine's own object equality rather than as bare pointers.
bool SameObject(const Object* a, const Object* b)
{
    return Object::CompareObjects(a, b);
}

} // namespace

bool SpriteState::operator==(const SpriteState& other) const
{
    return SameObject(m_HighlightedSprite.Get(), other.m_HighlightedSprite.Get()) &&
           SameObject(m_PressedSprite.Get(), other.m_PressedSprite.Get()) &&
           SameObject(m_DisabledSprite.Get(), other.m_DisabledSprite.Get());
}

AnimationTriggers::AnimationTriggers()
    : m_NormalTrigger(sr::String::FromUtf8("Normal")), m_HighlightedTrigger(sr::String::FromUtf8("Highlighted")),
      m_PressedTrigger(sr::String::FromUtf8("Pressed")), m_DisabledTrigger(sr::String::FromUtf8("Disabled"))
{
}

// Only the mode is set; the four explicit neighbours stay null, as they are read in Explicit mode
// alone.
Navigation Navigation::get_defaultNavigation()
{
    Navigation navigation;
    navigation.m_Mode = NavigationMode::Automatic;
    return navigation;
}

bool Navigation::operator==(const Navigation& other) const
{
    return m_Mode == other.m_Mode && SameObject(m_SelectOnUp.Get(), other.m_SelectOnUp.Get()) &&
           SameObject(m_SelectOnDown.Get(), other.m_SelectOnDown.Get()) &&
           SameObject(m_SelectOnLeft.Get(), other.m_SelectOnLeft.Get()) &&
           SameObject(m_SelectOnRight.Get(), other.m_SelectOnRight.Get());
}

// The control.

Selectable::Selectable()
    : m_AnimationTriggers(sr::New<AnimationTriggers>()), m_CanvasGroupCache(sr::New<sr::List<sr::Ref<CanvasGroup>>>())
{
}

// Makes the list on first use, so no control depends on the order in which statics are set up.
sr::List<sr::Ref<Selectable>>& Selectable::Slots()
{
    if (!s_List)
        s_List = sr::New<sr::List<sr::Ref<Selectable>>>();
    return *s_List;
}

// Closes the holes first, so callers do not meet slots emptied by Unlist. The reference is to the
// live list: enabling or disabling a control while walking it changes it underfoot.
sr::List<sr::Ref<Selectable>>& Selectable::get_allSelectables()
{
    if (s_Holes > 0)
        CloseHoles();
    return Slots();
}

// Moves the remaining controls forward in their order and then cuts off the tail. From [A, empty,
// B], B goes to slot 1 and the third slot is removed. The order matters to FindSelectable, which
// settles ties by it.
void Selectable::CloseHoles()
{
    sr::List<sr::Ref<Selectable>>& list = Slots();
    int32_t kept = 0;
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        sr::Ref<Selectable>& slot = list[i];
        if (!slot)
            continue;
        // Written before the move below, while the slot still refers to the control.
        slot->m_ListIndex = kept;
        if (i != kept)
            list[kept] = std::move(slot);
        ++kept;
    }
    // Removing from the end shifts nothing, so the indexes just written stay right.
    while (list.Count() > kept)
        list.RemoveAt(list.Count() - 1);
    s_Holes = 0;
}

// Takes the control out in constant time in the usual case by emptying its slot instead of
// shifting the ones behind it, whose stored indexes would all become wrong.
void Selectable::Unlist()
{
    if (m_ListIndex < 0)
        return;
    sr::List<sr::Ref<Selectable>>& list = Slots();
    const int32_t index = m_ListIndex;
    // From here on the control counts as unlisted, so a second call returns at once.
    m_ListIndex = -1;
    // The stored index is trusted only if the slot really holds this control.
    if (index >= list.Count() || list[index].Get() != this)
    {
        // The list was changed from outside: find the control instead.
        list.Remove(sr::Ref<Selectable>(this));
        return;
    }
    list[index] = nullptr;
    ++s_Holes;
    // Holes at the end go at once; the others when they are half of the list.
    while (list.Count() > 0 && !list[list.Count() - 1])
    {
        list.RemoveAt(list.Count() - 1);
        --s_Holes;
    }
    // Strictly more than half: with 10 slots, 5 holes stay (10 > 10 fails) and 6 are closed. A
    // compaction is thus paid for by the many removals before it.
    if (s_Holes * 2 > list.Count())
        CloseHoles();
}

// Like the setters below that go through SetPropertyUtility, it calls OnSetProperty only if the
// value really changed, so setting the same value again starts no transition.
void Selectable::set_navigation(const Navigation& value)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
        OnSetProperty();
}

void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}

void Selectable::set_colors(const ColorBlock& value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
        OnSetProperty();
}

void Selectable::set_spriteState(const SpriteState& value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
        OnSetProperty();
}

void Selectable::set_animationTriggers(sr::Ref<AnimationTriggers> value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, std::move(value)))
        OnSetProperty();
}

void Selectable::set_targetGraphic(sr::Ref<Graphic> value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, std::move(value)))
        OnSetProperty();
}

// Null when the target graphic is of another kind; DoSpriteSwap then has nothing to swap.
sr::Ref<Image> Selectable::get_image() const
{
    return sr::Ref<Image>(dynamic_cast<Image*>(m_TargetGraphic.Get()));
}

void Selectable::set_image(sr::Ref<Image> value)
{
    m_TargetGraphic = std::move(value);
}

void Selectable::set_interactable(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_Interactable, value))
        return;
    const sr::Ref<EventSystem> current = EventSystem::get_current();
    if (m_Interactable && current && current->get_currentSelectedGameObject() == get_gameObject())
        current->SetSelectedGameObject(nullptr);
    OnSetProperty();
}

// Life cycle.

void Selectable::Awake()
{
    // An assigned graphic is kept; only without one does the control take the graphic on its own
    // object.
    if (!Object::IsTruthy(m_TargetGraphic.Get()))
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    UIBehaviourBase::OnEnable();
    // Enabled again without a disable in between: it moves to the end, listed once.
    Unlist();
    sr::List<sr::Ref<Selectable>>& list = Slots();
    // Read before Add, this is the slot the control is about to get.
    m_ListIndex = list.Count();
    list.Add(sr::Ref<Selectable>(this));
    // OnDisable clears the selection flag, so Highlighted comes up here only if the control was
    // selected before it was enabled.
    m_CurrentSelectionState = m_HasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    // Instant, so the control appears in its state instead of fading into it.
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable()
{
    // Unlisted first, so that no search finds the control while it is being switched off.
    Unlist();
    InstantClearState();
    UIBehaviourBase::OnDisable();
}

// Works out whether the canvas groups above allow interaction, walking from the control up to the
// root. One group that is not interactable settles it as no; a group that ignores its parents ends
// the walk with what was found so far.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (sr::Ref<Transform> t = get_transform(); Object::IsTruthy(t.Get()); t = t->get_parent())
    {
        // The same list is filled again at every level, which spares a new one for each object on
        // the way up.
        t->GetComponents<CanvasGroup>(m_CanvasGroupCache.Get());
        bool stop = false;
        for (const sr::Ref<CanvasGroup>& group : *m_CanvasGroupCache)
        {
            if (!group->get_interactable())
            {
                allow = false;
                stop = true;
            }
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        // Tested after the inner loop, so all groups on one object are looked at before the walk
        // ends.
        if (stop)
            break;
    }
    // Group changes that leave the answer as it was cause no transition.
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        OnSetProperty();
    }
}

// States.

bool Selectable::IsHighlighted(BaseEventData* eventData)
{
    if (!IsActive() || IsPressed())
        return false;
    bool selected = m_HasSelection;
    if (auto* pointer = dynamic_cast<PointerEventData*>(eventData))
    {
        const GameObject* pressed = pointer->get_pointerPress().Get();
        const sr::Ref<GameObject> self = get_gameObject();
        // With pointer data the control is highlighted in three cases: pressed here and dragged
        // outside, released but inside while it is still the pressed object, or inside with
        // nothing pressed. A pointer that comes in while holding another object down therefore
        // does not highlight it.
        selected |= (m_IsPointerDown && !m_IsPointerInside && pressed == self.Get()) ||
                    (!m_IsPointerDown && m_IsPointerInside && pressed == self.Get()) ||
                    (!m_IsPointerDown && m_IsPointerInside && !pressed);
    }
    else
    {
        // Events without pointer data, such as a selection change, cannot tell what is pressed, so
        // being inside is enough.
        selected |= m_IsPointerInside;
    }
    return selected;
}

void Selectable::UpdateSelectionState(BaseEventData* eventData)
{
    // Pressed is asked first and wins over Highlighted; a selected control that is held down shows
    // as pressed.
    if (IsPressed())
        m_CurrentSelectionState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = SelectionState::Highlighted;
    else
        m_CurrentSelectionState = SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState(BaseEventData* eventData)
{
    // The handlers have already stored their flags by now, so an inactive control still keeps
    // track of them and merely shows nothing.
    if (!IsActive())
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState state = m_CurrentSelectionState;
    // Disabled is put in only here and never stored in m_CurrentSelectionState, so the state
    // underneath returns as soon as the control is interactable again.
    if (IsActive() && !IsInteractable())
        state = SelectionState::Disabled;
    DoStateTransition(state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color tint(0, 0, 0, 1);
    sr::Ref<Sprite> sprite;
    sr::Ref<sr::String> trigger = sr::String::FromUtf8("");
    // Collects what each of the transitions would need; the switch on m_Transition below uses one
    // of the three. Normal leaves the sprite null, which takes the override away so that the image
    // shows its own sprite.
    switch (state)
    {
    case SelectionState::Normal:
        tint = m_Colors.m_NormalColor;
        trigger = m_AnimationTriggers->get_normalTrigger();
        break;
    case SelectionState::Highlighted:
        tint = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = m_AnimationTriggers->get_highlightedTrigger();
        break;
    case SelectionState::Pressed:
        tint = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        trigger = m_AnimationTriggers->get_pressedTrigger();
        break;
    case SelectionState::Disabled:
        tint = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = m_AnimationTriggers->get_disabledTrigger();
        break;
    }
    // An object that is inactive in the hierarchy gets no visible change; OnEnable shows the state
    // later.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        StartColorTween(tint * m_Colors.m_ColorMultiplier, instant);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(sprite.Get());
        break;
    case Transition::Animation:
        TriggerAnimation(trigger.Get());
        break;
    case Transition::None:
        break;
    }
}

// Clears the flags and puts the look back at once. It does not ask whether the object is active,
// since it runs from OnDisable, when the object may already be inactive.
void Selectable::InstantClearState()
{
    const sr::Ref<sr::String> normalTrigger = m_AnimationTriggers->get_normalTrigger();
    m_IsPointerInside = m_IsPointerDown = m_HasSelection = false;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // White is the neutral tint: it leaves the graphic in its own colour, whatever the normal
        // colour of the block is.
        StartColorTween(Color::get_white(), true);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(nullptr);
        break;
    case Transition::Animation:
        TriggerAnimation(normalTrigger.Get());
        break;
    case Transition::None:
        break;
    }
}

void Selectable::StartColorTween(const Color& target, bool instant)
{
    if (!Object::IsTruthy(m_TargetGraphic.Get()))
        return;
    m_TargetGraphic->CrossFadeColor(target, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Sprite* sprite)
{
    if (const sr::Ref<Image> image = get_image(); Object::IsTruthy(image.Get()))
        image->set_overrideSprite(sprite);
}

// Does nothing without an animator, without a controller on it, or for a null or empty trigger.
void Selectable::TriggerAnimation(sr::String* trigger)
{
    const sr::Ref<Animator> animator = GetComponent<Animator>();
    if (!Object::IsTruthy(animator.Get()) || !Object::IsTruthy(animator->get_runtimeAnimatorController().Get()) ||
        !trigger || trigger->Length() == 0)
        return;
    // A trigger stays set until a transition uses it up. Resetting all four first keeps one left
    // over from an earlier state from firing after the new one.
    animator->ResetTrigger(m_AnimationTriggers->get_normalTrigger().Get());
    animator->ResetTrigger(m_AnimationTriggers->get_pressedTrigger().Get());
    animator->ResetTrigger(m_AnimationTriggers->get_highlightedTrigger().Get());
    animator->ResetTrigger(m_AnimationTriggers->get_disabledTrigger().Get());
    animator->SetTrigger(trigger);
}

// Navigation.

sr::Ref<Selectable> Selectable::FindSelectableAlong(const sr::Ref<Selectable>& explicitNeighbour, NavigationMode axis,
                                                    const Vector3& localDirection)
{
    // Answered before the bit test below, so an explicit neighbour is returned as it is, even when
    // it is null, and no search takes its place.
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return explicitNeighbour;
    // The mode is tested as a set of bits: it searches along an axis only when it shares a bit
    // with it. The rotation turns the local direction into a world one, so "left" is the control's
    // own left even when it is rotated.
    if ((int32_t(m_Navigation.m_Mode) & int32_t(axis)) != 0)
        return FindSelectable(get_transform()->get_rotation() * localDirection);
    return nullptr;
}

sr::Ref<Selectable> Selectable::FindSelectableOnLeft()
{
    return FindSelectableAlong(m_Navigation.m_SelectOnLeft, NavigationMode::Horizontal, Vector3(-1, 0, 0));
}

sr::Ref<Selectable> Selectable::FindSelectableOnRight()
{
    return FindSelectableAlong(m_Navigation.m_SelectOnRight, NavigationMode::Horizontal, Vector3(1, 0, 0));
}

sr::Ref<Selectable> Selectable::FindSelectableOnUp()
{
    return FindSelectableAlong(m_Navigation.m_SelectOnUp, NavigationMode::Vertical, Vector3(0, 1, 0));
}

sr::Ref<Selectable> Selectable::FindSelectableOnDown()
{
    return FindSelectableAlong(m_Navigation.m_SelectOnDown, NavigationMode::Vertical, Vector3(0, -1, 0));
}

// Finds the point where a direction from the centre meets the edge of the rectangle, in local
// space. A zero direction gives the centre, and no rectangle gives the origin.
Vector3 Selectable::GetPointOnRectEdge(RectTransform* rect, Vector2 direction)
{
    if (!Object::IsTruthy(rect))
        return Vector3();
    // Scaled until the larger part is 1 or -1: (0.5, 0.25) becomes (1, 0.5). On a 200 x 100
    // rectangle centred on the origin, the point is then (100, 25), on the right edge.
    if (direction != Vector2())
        direction = direction * (1.0f / std::max(std::abs(direction.x), std::abs(direction.y)));
    Rect r;
    InternalCalls::RectTransform_INTERNAL_get_rect(rect, &r);
    const Vector2 point = r.get_center() + Vector2(r.width * direction.x * 0.5f, r.height * direction.y * 0.5f);
    return point.ToVector3();
}

namespace {

// The centre of a selectable's rectangle in world space; its position when it is no rectangle.
Vector3 WorldCentre(Transform* transform)
{
    Vector3 centre;
    if (auto* rect = sr::As<RectTransform>(transform))
    {
        Rect r;
        InternalCalls::RectTransform_INTERNAL_get_rect(rect, &r);
        centre = r.get_center().ToVector3();
    }
    return transform->TransformPoint(centre);
}

} // namespace

// Searches the enabled controls for the best one in a world direction, measuring from the edge of
// this control to the centre of each candidate. Returns null when nothing lies that way.
sr::Ref<Selectable> Selectable::FindSelectable(Vector3 direction)
{
    direction = direction.get_normalized();
    const sr::Ref<Transform> own = get_transform();
    // The edge point is worked out in local space, so the world direction is turned back by the
    // control's rotation.
    const Vector3 localDirection = Quaternion::Inverse(own->get_rotation()) * direction;
    const Vector3 from = own->TransformPoint(
        GetPointOnRectEdge(sr::As<RectTransform>(own.Get()), Vector2::FromVector3(localDirection)));
    float bestScore = -std::numeric_limits<float>::infinity();
    sr::Ref<Selectable> best;
    for (const sr::Ref<Selectable>& candidate : get_allSelectables())
    {
        if (candidate.Get() == this || !Object::IsTruthy(candidate.Get()))
            continue;
        // A control that takes no part in navigation itself cannot be reached by it either.
        if (!candidate->IsInteractable() || candidate->m_Navigation.m_Mode == NavigationMode::None)
            continue;
        const Vector3 towards = WorldCentre(candidate->get_transform().Get()) - from;
        const float dot = Vector3::Dot(direction, towards);
        // Leaves out what lies behind or exactly sideways. A positive dot product also means that
        // the distance is not zero, which the division below relies on.
        if (!(dot > 0))
            continue;
        // The cosine of the angle divided by the distance, so being near and being straight ahead
        // both count. Going right, a centre at (100, 50) scores 100 / 12500 = 0.008 and beats one
        // at (200, 0) with 200 / 40000 = 0.005.
        const float score = dot / towards.get_sqrMagnitude();
        // Strictly greater, so of two equal scores the control listed earlier stays.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

void Selectable::Navigate(AxisEventData* eventData, Selectable* target)
{
    // With no active target, the selection stays where it is.
    if (Object::IsTruthy(target) && target->IsActive())
        eventData->set_selectedObject(target->get_gameObject());
}

// Handlers.

void Selectable::OnMove(AxisEventData* eventData)
{
    // The FindSelectableOn... calls are virtual, so a control that keeps an axis for its value,
    // like the scrollbar, can answer that there is no neighbour.
    switch (eventData->moveDir)
    {
    case MoveDirection::Right:
        Navigate(eventData, FindSelectableOnRight().Get());
        break;
    case MoveDirection::Up:
        Navigate(eventData, FindSelectableOnUp().Get());
        break;
    case MoveDirection::Left:
        Navigate(eventData, FindSelectableOnLeft().Get());
        break;
    case MoveDirection::Down:
        Navigate(eventData, FindSelectableOnDown().Get());
        break;
    case MoveDirection::None:
        break;
    }
}

void Selectable::OnPointerDown(PointerEventData* eventData)
{
    if (eventData->button != InputButton::Left)
        return;
    const sr::Ref<EventSystem> current = EventSystem::get_current();
    // A click selects only a control that is interactable and takes part in navigation. The press
    // is recorded in either case, and a control that is not interactable goes on showing Disabled.
    if (IsInteractable() && m_Navigation.m_Mode != NavigationMode::None && current)
        current->SetSelectedGameObject(get_gameObject(), eventData);
    m_IsPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerUp(PointerEventData* eventData)
{
    if (eventData->button != InputButton::Left)
        return;
    m_IsPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerEnter(PointerEventData* eventData)
{
    m_IsPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExit(PointerEventData* eventData)
{
    m_IsPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnSelect(BaseEventData* eventData)
{
    m_HasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselect(BaseEventData* eventData)
{
    m_HasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::Select()
{
    const sr::Ref<EventSystem> current = EventSystem::get_current();
    // A call made while the event system is in the middle of changing the selection is dropped,
    // not put off until later.
    if (!current || current->get_alreadySelecting())
        return;
    current->SetSelectedGameObject(get_gameObject());
}

// Decides for controls with a value whether a move changes the value or the selection. Returns 1
// or -1 for a step up or down in value, for the caller to apply, and 0 when nothing is left for
// the caller to do.
int32_t Selectable::MoveStepAlongAxis(AxisEventData* eventData, int32_t valueAxis, bool reversed)
{
    if (IsActive() && IsInteractable())
    {
        // On a reversed axis the signs turn: a move left gives -(-1) = 1, so it raises a value
        // that grows from right to left.
        const int32_t towardsMax = reversed ? -1 : 1;
        switch (eventData->moveDir)
        {
        case MoveDirection::Left:
            // The value moves only along its own axis (0 horizontal, 1 vertical) and only with no
            // neighbour on that side; otherwise the move goes on to navigation below.
            if (valueAxis == 0 && !FindSelectableOnLeft())
                return -towardsMax;
            break;
        case MoveDirection::Right:
            if (valueAxis == 0 && !FindSelectableOnRight())
                return towardsMax;
            break;
        case MoveDirection::Up:
            if (valueAxis == 1 && !FindSelectableOnUp())
                return towardsMax;
            break;
        case MoveDirection::Down:
            if (valueAxis == 1 && !FindSelectableOnDown())
                return -towardsMax;
            break;
        case MoveDirection::None:
            return 0;
        }
    }
    // Named with its class on purpose: a virtual call would reach the override that called this
    // method, such as Scrollbar::OnMove, and never end. Inactive and non-interactable controls
    // come here directly.
    Selectable::OnMove(eventData);
    return 0;
}

} // namespace KolviEngine::UI
