#include "UI/Controls/Selectable.h"

#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "UI/Events/EventSystem.h"

namespace KolviEngine::UI {

KV_REFLECT(Selectable, kUINamespace, "Selectable", kUIAssembly)
{
    KV_F(m_Interactable).Private();
    KV_F(m_GroupsAllowInteraction).Private();
    KV_M(get_interactable);
    KV_M(set_interactable);
    KV_M(IsInteractable);
}

void Selectable::set_interactable(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_Interactable, value) || !m_Interactable)
        return;
    const sr::Ref<EventSystem> current = EventSystem::get_current();
    if (current && current->get_currentSelectedGameObject() == get_gameObject())
        current->SetSelectedGameObject(nullptr);
}

} // namespace KolviEngine::UI
