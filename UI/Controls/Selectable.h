#pragma once
// The base of the controls: whether a control may be used (its own flag and the canvas groups'
// above it), its shown state (normal, highlighted, pressed, disabled) worked out from pointer and
// selection events and shown by a colour tint, a sprite swap or animation triggers, and the
// navigation to the neighbour a move event asks for. Main thread only.
#include <cstdint>

#include "UI/Events/EventInterfaces.h"
#include "UI/Graphics/Image.h"

namespace KolviEngine::UI {

enum class Transition : int32_t
{
    None = 0,
    ColorTint = 1,
    SpriteSwap = 2,
    Animation = 3,
};
KV_ENUM_DECL(Transition);

enum class SelectionState : int32_t
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
};
KV_ENUM_DECL(SelectionState);

// Automatic is the union of the Horizontal and Vertical bits; the searches test the bits.
enum class NavigationMode : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
};
KV_ENUM_DECL(NavigationMode);

class Selectable;

// The tints of the four states, their multiplier and the fade's seconds.
struct ColorBlock
{
    KV_VALUE_TYPE(ColorBlock)

    // White, 245 grey, 200 grey and 200 grey at half alpha; multiplier 1, a fade of 0.1 s.
    static ColorBlock get_defaultColorBlock();
    // Colours by colour equality, the two numbers exactly.
    bool operator==(const ColorBlock& other) const;

    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(const Color& value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(const Color& value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(const Color& value) { m_PressedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(const Color& value) { m_DisabledColor = value; }
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier = 0;
    float m_FadeDuration = 0;
};

struct SpriteState
{
    KV_VALUE_TYPE(SpriteState)

    bool operator==(const SpriteState& other) const;

    sr::Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(sr::Ref<Sprite> value) { m_HighlightedSprite = std::move(value); }
    sr::Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(sr::Ref<Sprite> value) { m_PressedSprite = std::move(value); }
    sr::Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(sr::Ref<Sprite> value) { m_DisabledSprite = std::move(value); }

    sr::Ref<Sprite> m_HighlightedSprite;
    sr::Ref<Sprite> m_PressedSprite;
    sr::Ref<Sprite> m_DisabledSprite;
};

// The animator triggers of the four states, named after the states by default.
class AnimationTriggers final : public sr::Object
{
    KV_CLASS(AnimationTriggers, sr::Object)
public:
    AnimationTriggers();

    sr::Ref<sr::String> get_normalTrigger() const { return m_NormalTrigger; }
    void set_normalTrigger(sr::String* value) { m_NormalTrigger = value; }
    sr::Ref<sr::String> get_highlightedTrigger() const { return m_HighlightedTrigger; }
    void set_highlightedTrigger(sr::String* value) { m_HighlightedTrigger = value; }
    sr::Ref<sr::String> get_pressedTrigger() const { return m_PressedTrigger; }
    void set_pressedTrigger(sr::String* value) { m_PressedTrigger = value; }
    sr::Ref<sr::String> get_disabledTrigger() const { return m_DisabledTrigger; }
    void set_disabledTrigger(sr::String* value) { m_DisabledTrigger = value; }

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<sr::String> m_NormalTrigger;
    sr::Ref<sr::String> m_HighlightedTrigger;
    sr::Ref<sr::String> m_PressedTrigger;
    sr::Ref<sr::String> m_DisabledTrigger;
};

// How move events leave a control: a mode and, for Explicit, the four neighbours.
struct Navigation
{
    KV_VALUE_TYPE(Navigation)

    // Automatic, no neighbours.
    static Navigation get_defaultNavigation();
    bool operator==(const Navigation& other) const;

    NavigationMode get_mode() const { return m_Mode; }
    void set_mode(NavigationMode value) { m_Mode = value; }
    sr::Ref<Selectable> get_selectOnUp() const { return m_SelectOnUp; }
    void set_selectOnUp(sr::Ref<Selectable> value) { m_SelectOnUp = std::move(value); }
    sr::Ref<Selectable> get_selectOnDown() const { return m_SelectOnDown; }
    void set_selectOnDown(sr::Ref<Selectable> value) { m_SelectOnDown = std::move(value); }
    sr::Ref<Selectable> get_selectOnLeft() const { return m_SelectOnLeft; }
    void set_selectOnLeft(sr::Ref<Selectable> value) { m_SelectOnLeft = std::move(value); }
    sr::Ref<Selectable> get_selectOnRight() const { return m_SelectOnRight; }
    void set_selectOnRight(sr::Ref<Selectable> value) { m_SelectOnRight = std::move(value); }

    NavigationMode m_Mode = NavigationMode::None;
    sr::Ref<Selectable> m_SelectOnUp;
    sr::Ref<Selectable> m_SelectOnDown;
    sr::Ref<Selectable> m_SelectOnLeft;
    sr::Ref<Selectable> m_SelectOnRight;
};

class Selectable : public UIBehaviourBase,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
    KV_CLASS(Selectable, UIBehaviourBase)
public:
    Selectable();

    // Every enabled selectable, in enabling order. For reading: the controls keep their places
    // in it, which is what makes disabling one O(1).
    static sr::List<sr::Ref<Selectable>>& get_allSelectables();

    Navigation get_navigation() const { return m_Navigation; }
    void set_navigation(const Navigation& value);
    Transition get_transition() const { return m_Transition; }
    void set_transition(Transition value);
    ColorBlock get_colors() const { return m_Colors; }
    void set_colors(const ColorBlock& value);
    SpriteState get_spriteState() const { return m_SpriteState; }
    void set_spriteState(const SpriteState& value);
    sr::Ref<AnimationTriggers> get_animationTriggers() const { return m_AnimationTriggers; }
    void set_animationTriggers(sr::Ref<AnimationTriggers> value);
    sr::Ref<Graphic> get_targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(sr::Ref<Graphic> value);
    // The target graphic when it is an image.
    sr::Ref<Image> get_image() const;
    void set_image(sr::Ref<Image> value);
    bool get_interactable() const { return m_Interactable; }
    // Turning the flag on for the current selection clears the selection.
    void set_interactable(bool value);
    SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }
    bool get_isPointerInside() const { return m_IsPointerInside; }
    void set_isPointerInside(bool value) { m_IsPointerInside = value; }
    bool get_isPointerDown() const { return m_IsPointerDown; }
    void set_isPointerDown(bool value) { m_IsPointerDown = value; }
    bool get_hasSelection() const { return m_HasSelection; }
    void set_hasSelection(bool value) { m_HasSelection = value; }

    virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }
    bool IsPressed() { return IsActive() && m_IsPointerInside && m_IsPointerDown; }
    bool IsHighlighted(BaseEventData* eventData);

    // The searches of the four directions: the explicit neighbour, the automatic search where
    // the mode has the axis's bit, else none.
    virtual sr::Ref<Selectable> FindSelectableOnLeft();
    virtual sr::Ref<Selectable> FindSelectableOnRight();
    virtual sr::Ref<Selectable> FindSelectableOnUp();
    virtual sr::Ref<Selectable> FindSelectableOnDown();
    // The best-scoring interactable, navigable selectable in front of the point where the
    // direction leaves this control's rectangle; ties keep the earlier one.
    sr::Ref<Selectable> FindSelectable(Vector3 direction);
    // The point where a direction from the centre leaves the rectangle, in its space.
    static Vector3 GetPointOnRectEdge(RectTransform* rect, Vector2 direction);

    void OnMove(AxisEventData* eventData) override;
    void OnPointerDown(PointerEventData* eventData) override;
    void OnPointerUp(PointerEventData* eventData) override;
    void OnPointerEnter(PointerEventData* eventData) override;
    void OnPointerExit(PointerEventData* eventData) override;
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;
    // Makes this control the selection, unless there is no event system or it is selecting.
    virtual void Select();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { OnSetProperty(); }
    void OnCanvasGroupChanged() override;

protected:
    // For controls holding a value along one axis (0 horizontal, 1 vertical): a move along that
    // axis with nothing to navigate to there gives the step's sign (+1 towards the value's
    // maximum, reversed when the value runs from the far end); otherwise the move navigates as
    // usual and 0 comes back.
    int32_t MoveStepAlongAxis(AxisEventData* eventData, int32_t valueAxis, bool reversed);
    // Automatic navigation leaves no neighbour along a value control's own axis.
    bool KeepsAxisForValue(int32_t searchAxis, int32_t valueAxis) const
    {
        return m_Navigation.get_mode() == NavigationMode::Automatic && searchAxis == valueAxis;
    }
    virtual void InstantClearState();
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState(BaseEventData* eventData);
    // The stored state, shown as Disabled while active but not interactable.
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }

private:
    template <class>
    friend class sr::ClassBuilder;
    void UpdateSelectionState(BaseEventData* eventData);
    void Navigate(AxisEventData* eventData, Selectable* target);
    // The explicit neighbour in Explicit mode, the search along the rotated direction where the
    // mode has the axis's bit, else none.
    sr::Ref<Selectable> FindSelectableAlong(const sr::Ref<Selectable>& explicitNeighbour, NavigationMode axis,
                                            const Vector3& localDirection);
    void StartColorTween(const Color& target, bool instant);
    void DoSpriteSwap(Sprite* sprite);
    void TriggerAnimation(sr::String* trigger);

    Navigation m_Navigation = Navigation::get_defaultNavigation();
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors = ColorBlock::get_defaultColorBlock();
    SpriteState m_SpriteState;
    sr::Ref<AnimationTriggers> m_AnimationTriggers;
    bool m_Interactable = true;
    sr::Ref<Graphic> m_TargetGraphic;
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;
    sr::Ref<sr::List<sr::Ref<CanvasGroup>>> m_CanvasGroupCache;
    bool m_IsPointerInside = false;
    bool m_IsPointerDown = false;
    bool m_HasSelection = false;

    // Disabling empties the control's kept place; the holes are closed, in order, when the list
    // is read or when they are half of it.
    void Unlist();
    static void CloseHoles();
    // The list with its holes.
    static sr::List<sr::Ref<Selectable>>& Slots();

    // This control's place in the list while it is listed, else -1.
    int32_t m_ListIndex = -1;
    static sr::StaticRef<sr::List<sr::Ref<Selectable>>> s_List;
    static inline int32_t s_Holes = 0;
};

} // namespace KolviEngine::UI
