#include "UI/Events/EventSystem.h"

#include "UI/Events/EventData.h"

#include "UI/Events/InputModules.h"

namespace KolviEngine::UI {

KV_REFLECT(UIBehaviourBase, kUINamespace, "UIBehaviour", kUIAssembly)
{
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(IsActive);
    KV_M(OnRectTransformDimensionsChange);
    KV_M(OnBeforeTransformParentChanged);
    KV_M(OnTransformParentChanged);
    KV_M(OnDidApplyAnimationProperties);
    KV_M(OnCanvasGroupChanged);
    KV_M(OnCanvasHierarchyChanged);
    KV_M(IsDestroyed);
}

KV_ENUM(InputButton, kUINamespace, "InputButton", kUIAssembly)
{
    e.Member("Left", InputButton::Left);
    e.Member("Right", InputButton::Right);
    e.Member("Middle", InputButton::Middle);
}

KV_REFLECT(BaseEventData, kUINamespace, "BaseEventData", kUIAssembly)
{
    KV_F(m_EventSystem).Private();
}

KV_REFLECT(PointerEventData, kUINamespace, "PointerEventData", kUIAssembly)
{
    KV_F(button);
}

KV_REFLECT(EventSystem, kUINamespace, "EventSystem", kUIAssembly)
{
    KV_F(m_FirstSelected).Private();
    KV_F(m_SendNavigationEvents).Private();
    KV_F(m_DragThreshold).Private();
    KV_F(m_SystemInputModules).Private();
    KV_F(m_CurrentInputModule).Private();
    KV_F(m_CurrentSelected).Private();
    b.Static("m_EventSystem", &EventSystem::s_Current);
    KV_M(get_current);
    KV_M(set_current);
    KV_M(UpdateModules);
    KV_M(Update);
}

sr::StaticRef<EventSystem> EventSystem::s_Current;

EventSystem::EventSystem() : m_SystemInputModules(sr::New<sr::List<sr::Ref<BaseInputModule>>>()) {}

void EventSystem::OnEnable()
{
    UIBehaviourBase::OnEnable();
    if (!s_Current)
        s_Current = sr::Ref<EventSystem>(this);
}

void EventSystem::OnDisable()
{
    if (m_CurrentInputModule)
    {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    if (s_Current.Get() == this)
        s_Current = nullptr;
    UIBehaviourBase::OnDisable();
}

void EventSystem::Update()
{
    if (s_Current.Get() != this)
        return;
    sr::List<sr::Ref<BaseInputModule>>& modules = *m_SystemInputModules;
    for (int32_t i = 0; i < modules.Count(); ++i)
        if (modules[i])
            modules[i]->UpdateModule();
    bool changed = false;
    for (int32_t i = 0; i < modules.Count(); ++i)
    {
        BaseInputModule* module = modules[i].Get();
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule.Get() != module)
            {
                ChangeEventModule(module);
                changed = true;
            }
            break;
        }
    }
    if (!m_CurrentInputModule)
    {
        for (int32_t i = 0; i < modules.Count(); ++i)
        {
            if (modules[i]->IsModuleSupported())
            {
                ChangeEventModule(modules[i].Get());
                changed = true;
                break;
            }
        }
    }
    if (!changed && m_CurrentInputModule)
        m_CurrentInputModule->Process();
}

void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule.Get() == module)
        return;
    if (m_CurrentInputModule)
        m_CurrentInputModule->DeactivateModule();
    if (module)
        module->ActivateModule();
    m_CurrentInputModule = sr::Ref<BaseInputModule>(module);
}

sr::Ref<BaseInputModule> EventSystem::get_currentInputModule() const
{
    return m_CurrentInputModule;
}

sr::List<sr::Ref<BaseInputModule>>& EventSystem::SystemInputModules()
{
    return *m_SystemInputModules;
}

void EventSystem::UpdateModules()
{
    GetComponents<BaseInputModule>(m_SystemInputModules.Get());
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        const sr::Ref<BaseInputModule>& module = (*m_SystemInputModules)[i];
        if (!module || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

} // namespace KolviEngine::UI
