#include "UI/Controls/Button.h"

namespace KolviEngine::UI {

KV_REFLECT(ButtonClickedEvent, kUINamespace, "Button/ButtonClickedEvent", kUIAssembly) {}

KV_REFLECT(Button, kUINamespace, "Button", kUIAssembly)
{
    KV_F(m_OnClick).Private();
    KV_M(get_onClick);
    KV_M(set_onClick);
    KV_M(OnPointerClick);
    b.Implements<IPointerClickHandler>();
}

void Button::OnPointerClick(PointerEventData* eventData)
{
    if (eventData && eventData->button == InputButton::Left)
        Press();
}

void Button::Press()
{
    if (IsActive() && IsInteractable())
        m_OnClick->Invoke();
}

} // namespace KolviEngine::UI
