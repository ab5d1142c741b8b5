#include "UI/Graphics/Graphic.h"

namespace KolviEngine::UI {

KV_REFLECT(Graphic, kUINamespace, "Graphic", kUIAssembly)
{
    KV_F(m_GeometryDirty).Private();
    KV_F(m_MaterialDirty).Private();
    KV_F(m_OnLayoutDirty).Private();
    KV_F(m_OnGeometryDirty).Private();
    KV_F(m_OnMaterialDirty).Private();
    KV_M(MarkAllDirty);
    KV_M(MarkLayoutDirty);
    KV_M(MarkGeometryDirty);
    KV_M(MarkMaterialDirty);
    KV_M(SetNativeSize);
}

KV_REFLECT(MaskedGraphic, kUINamespace, "MaskableGraphic", kUIAssembly) {}

void Graphic::MarkAllDirty()
{
    MarkLayoutDirty();
    MarkGeometryDirty();
    MarkMaterialDirty();
}

void Graphic::MarkLayoutDirty()
{
    if (IsActive())
        Raise(m_OnLayoutDirty);
}

void Graphic::MarkGeometryDirty()
{
    if (!IsActive())
        return;
    m_GeometryDirty = true;
    Raise(m_OnGeometryDirty);
}

void Graphic::MarkMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    Raise(m_OnMaterialDirty);
}

void Graphic::Add(sr::Ref<DirtyCallback>& list, DirtyCallback* callback)
{
    list = DirtyCallback::Combine(list, sr::Ref<DirtyCallback>(callback));
}

void Graphic::Remove(sr::Ref<DirtyCallback>& list, DirtyCallback* callback)
{
    list = DirtyCallback::Remove(list, sr::Ref<DirtyCallback>(callback));
}

void Graphic::Raise(const sr::Ref<DirtyCallback>& list)
{
    if (const sr::Ref<DirtyCallback> callbacks = list)
        callbacks->Invoke();
}

} // namespace KolviEngine::UI
