#pragma once
// The base of every widget-layer component: a script behaviour whose life-cycle hooks are virtual
// and empty, so each widget overrides only what it needs.
#include "ScriptAPI/Pools.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI {

inline constexpr const char* kUINamespace = "KolviEngine.UI";
inline constexpr const char* kUIAssembly = kPoolsAssembly;

// A field's older stored name, for its FormerlySerializedAs attribute: stored data under that name
// is read into the field.
inline sr::String* FormerName(const char* name) { return sr::Autorelease(sr::String::FromUtf8(name)); }

class UIBehaviourBase : public UserBehaviour
{
    KV_CLASS(UIBehaviourBase, UserBehaviour)
public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual bool IsActive() { return get_isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}

    // True once the component's engine object is gone.
    bool IsDestroyed() const { return IsScriptNull(); }
};

} // namespace KolviEngine::UI
