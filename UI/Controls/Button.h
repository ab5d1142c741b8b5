#pragma once
// The button: a control that raises its click event when clicked with the left pointer button or
// submitted, and flashes its pressed state for a fade's time after a submit.
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Selectable.h"

namespace KolviEngine::UI {

class ButtonClickedEvent final : public EngineEvent<>
{
    KV_CLASS(ButtonClickedEvent, EngineEvent<>)
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
    KV_CLASS(Button, Selectable)
public:
    sr::Ref<ButtonClickedEvent> get_onClick() const { return m_OnClick; }
    void set_onClick(sr::Ref<ButtonClickedEvent> value) { m_OnClick = std::move(value); }

    // Only the left button clicks; an inactive or non-interactable button invokes nothing.
    void OnPointerClick(PointerEventData* eventData) override;
    // Clicks, then shows the pressed state until the colour block's fade time has passed.
    void OnSubmit(BaseEventData* eventData) override;

private:
    template <class>
    friend class sr::ClassBuilder;
    void Press();
    sr::Enumerator OnFinishSubmit();

    sr::Ref<ButtonClickedEvent> m_OnClick = sr::New<ButtonClickedEvent>();
};

} // namespace KolviEngine::UI
