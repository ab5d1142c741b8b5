/*
 * Routes left clicks and submits through one guarded press, which invokes the click event. A
 * submit then checks the state again, enters Pressed and leaves the way back to a coroutine.
 */
#include "UI/Controls/Button.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"

namespace KolviEngine::UI {

KV_REFLECT(ButtonClickedEvent, kUINamespace, "Button/ButtonClickedEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(Button, kUINamespace, "Button", kUIAssembly)
{
    KV_F(m_OnClick).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(sr::Autorelease(sr::String::FromUtf8("onClick")));
    KV_M(get_onClick);
    KV_M(set_onClick);
    KV_M(OnPointerClick);
    KV_M(OnSubmit);
    b.Implements<IPointerClickHandler>();
    b.Implements<ISubmitHandler>();
}

void Button::OnPointerClick(PointerEventData* eventData)
{
    if (eventData && eventData->button == InputButton::Left)
        Press();
}

void Button::OnSubmit(BaseEventData*)
{
    Press();
    // The click handler may have turned the button off.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

sr::Enumerator Button::OnFinishSubmit()
{
    const float fadeTime = get_colors().get_fadeDuration();
    float elapsed = 0;
    // Unscaled time ends the flash even while game time is paused. A fade of 0 skips the loop
    // without a yield.
    while (elapsed < fadeTime)
    {
        elapsed += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is read afresh, since selection, pointer or interactability may have changed
    // during the wait.
    DoStateTransition(get_currentSelectionState(), false);
}

void Button::Press()
{
    if (IsActive() && IsInteractable())
        m_OnClick->Invoke();
}

} // namespace KolviEngine::UI
