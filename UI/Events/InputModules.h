#pragma once
// The input modules an event system ticks and lets process: the contract every module shares and
// the standalone and touch modules. What they sample and send comes with pointer tracking; here
// they hold their options and take part in the event system's module list.
#include "UI/Events/EventSystem.h"

namespace KolviEngine::UI {

class BaseInputModule : public UIBehaviourBase
{
    KV_CLASS(BaseInputModule, UIBehaviourBase)
public:
    sr::Ref<EventSystem> get_eventSystem() const { return m_EventSystem; }

    virtual void Process() {}
    virtual bool ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }
    // Whether the pointer of that id is over an object; pointer tracking answers it.
    virtual bool IsPointerOverGameObject(int32_t) { return false; }

    // The module joins and leaves its object's event system.
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<EventSystem> m_EventSystem;
};

class PointerInputModule : public BaseInputModule
{
    KV_CLASS(PointerInputModule, BaseInputModule)
};

class StandaloneInputModule final : public PointerInputModule
{
    KV_CLASS(StandaloneInputModule, PointerInputModule)
public:
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    [[deprecated("use forceModuleActive")]] bool get_allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
    [[deprecated("use forceModuleActive")]] void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }

private:
    template <class>
    friend class sr::ClassBuilder;
    bool m_ForceModuleActive = false;
};

class TouchInputModule final : public PointerInputModule
{
    KV_CLASS(TouchInputModule, PointerInputModule)
public:
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    [[deprecated("use forceModuleActive")]] bool get_allowActivationOnStandalone() const { return m_ForceModuleActive; }
    [[deprecated("use forceModuleActive")]] void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

private:
    template <class>
    friend class sr::ClassBuilder;
    bool m_ForceModuleActive = false;
};

} // namespace KolviEngine::UI
