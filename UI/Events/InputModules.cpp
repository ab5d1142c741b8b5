#include "UI/Events/InputModules.h"

namespace KolviEngine::UI {

KV_REFLECT(BaseInputModule, kUINamespace, "BaseInputModule", kUIAssembly)
{
    KV_F(m_EventSystem).Private();
    KV_M(Process);
    KV_M(ShouldActivateModule);
    KV_M(DeactivateModule);
    KV_M(ActivateModule);
    KV_M(UpdateModule);
    KV_M(IsModuleSupported);
}

KV_REFLECT(PointerInputModule, kUINamespace, "PointerInputModule", kUIAssembly) {}

KV_REFLECT(StandaloneInputModule, kUINamespace, "StandaloneInputModule", kUIAssembly)
{
    KV_F(m_ForceModuleActive).Private();
    KV_M(get_forceModuleActive);
    KV_M(set_forceModuleActive);
}

KV_REFLECT(TouchInputModule, kUINamespace, "TouchInputModule", kUIAssembly)
{
    KV_F(m_ForceModuleActive).Private();
    KV_M(get_forceModuleActive);
    KV_M(set_forceModuleActive);
}

void BaseInputModule::OnEnable()
{
    UIBehaviourBase::OnEnable();
    m_EventSystem = GetComponent<EventSystem>();
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
    UIBehaviourBase::OnDisable();
}

} // namespace KolviEngine::UI
