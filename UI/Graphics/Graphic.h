#pragma once
// The base of every visible widget (image, text). A change marks what it affects dirty and tells
// the dirty listeners; the rebuild itself runs once a frame in the canvas update stage.
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

using DirtyCallback = sr::Func<void()>;

class Graphic : public UIBehaviourBase
{
    KV_CLASS(Graphic, UIBehaviourBase)
public:
    // Each does nothing while the graphic is not active.
    virtual void MarkAllDirty();
    virtual void MarkLayoutDirty();
    virtual void MarkGeometryDirty();
    virtual void MarkMaterialDirty();
    // Sizes the rectangle to the content's own pixel size; a plain graphic has none.
    virtual void SetNativeSize() {}

    void RegisterDirtyLayoutCallback(DirtyCallback* callback) { Add(m_OnLayoutDirty, callback); }
    void UnregisterDirtyLayoutCallback(DirtyCallback* callback) { Remove(m_OnLayoutDirty, callback); }
    void RegisterDirtyVerticesCallback(DirtyCallback* callback) { Add(m_OnGeometryDirty, callback); }
    void UnregisterDirtyVerticesCallback(DirtyCallback* callback) { Remove(m_OnGeometryDirty, callback); }
    void RegisterDirtyMaterialCallback(DirtyCallback* callback) { Add(m_OnMaterialDirty, callback); }
    void UnregisterDirtyMaterialCallback(DirtyCallback* callback) { Remove(m_OnMaterialDirty, callback); }

private:
    template <class>
    friend class sr::ClassBuilder;
    static void Add(sr::Ref<DirtyCallback>& list, DirtyCallback* callback);
    static void Remove(sr::Ref<DirtyCallback>& list, DirtyCallback* callback);
    static void Raise(const sr::Ref<DirtyCallback>& list);

    bool m_GeometryDirty = false;
    bool m_MaterialDirty = false;
    sr::Ref<DirtyCallback> m_OnLayoutDirty;
    sr::Ref<DirtyCallback> m_OnGeometryDirty;
    sr::Ref<DirtyCallback> m_OnMaterialDirty;
};

// A graphic that masks can stencil; masking comes with the masks.
class MaskedGraphic : public Graphic
{
    KV_CLASS(MaskedGraphic, Graphic)
};

} // namespace KolviEngine::UI
