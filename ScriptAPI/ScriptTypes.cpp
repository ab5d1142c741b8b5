/*
 * Registers the script names of the basic engine classes and value types, with the fields and
 * methods that script reflection can see. It also holds the two pieces of behaviour that belong to
 * them: the coroutine handle's finaliser, and the static event of RectTransform, whose handlers
 * are added, removed and fired through one shared delegate slot.
 */
#include "ScriptAPI/ScriptTypes.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(Object, "KolviEngine", "Object", kEngineAssembly)
{
    // Both fields are private to script reflection only; C++ code reads them directly.
    KV_F(m_InstanceID).Private();
    KV_F(m_CachedPtr).Private();
}

// An empty body still registers the class under its script name; it merely lists no members.
KV_REFLECT(Component, "KolviEngine", "Component", kEngineAssembly) {}
KV_REFLECT(Behaviour, "KolviEngine", "Behaviour", kEngineAssembly) {}
KV_REFLECT(GameObject, "KolviEngine", "GameObject", kEngineAssembly) {}
KV_REFLECT(Transform, "KolviEngine", "Transform", kEngineAssembly) {}
KV_REFLECT(RectTransform, "KolviEngine", "RectTransform", kEngineAssembly)
{
    b.Static("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties);
    KV_M(add_reapplyDrivenProperties);
    KV_M(remove_reapplyDrivenProperties);
    KV_M(SendReapplyDrivenProperties);
}
KV_REFLECT(Light, "KolviEngine", "Light", kEngineAssembly) {}
KV_REFLECT(RenderTexture, "KolviEngine", "RenderTexture", kEngineAssembly) {}
KV_STRUCT(DrivenPropertyTracker, "KolviEngine", "DrivenPropertyTracker", kEngineAssembly) {}

KV_STRUCT(Vector2, "KolviEngine", "Vector2", kEngineAssembly)
{
    KV_F(x);
    KV_F(y);
}
KV_STRUCT(Vector3, "KolviEngine", "Vector3", kEngineAssembly)
{
    KV_F(x);
    KV_F(y);
    KV_F(z);
}
KV_STRUCT(Vector4, "KolviEngine", "Vector4", kEngineAssembly)
{
    KV_F(x);
    KV_F(y);
    KV_F(z);
    KV_F(w);
}
KV_STRUCT(Quaternion, "KolviEngine", "Quaternion", kEngineAssembly)
{
    KV_F(x);
    KV_F(y);
    KV_F(z);
    KV_F(w);
}
// Script fields of this type are stored as the engine's rectangle.
KV_STRUCT(Rect, "KolviEngine", "Rect", kEngineAssembly)
{
    KV_F(x);
    KV_F(y);
    KV_F(width);
    KV_F(height);
}
KV_REFLECT(Mesh, "KolviEngine", "Mesh", kEngineAssembly) {}
KV_REFLECT(MeshFilter, "KolviEngine", "MeshFilter", kEngineAssembly) {}
KV_REFLECT(MeshRenderer, "KolviEngine", "MeshRenderer", kEngineAssembly) {}
KV_REFLECT(Renderer, "KolviEngine", "Renderer", kEngineAssembly) {}
KV_REFLECT(LineRenderer, "KolviEngine", "LineRenderer", kEngineAssembly) {}
KV_REFLECT(SkinnedMeshRenderer, "KolviEngine", "SkinnedMeshRenderer", kEngineAssembly) {}
KV_REFLECT(TrailRenderer, "KolviEngine", "TrailRenderer", kEngineAssembly) {}
KV_REFLECT(Sprite, "KolviEngine", "Sprite", kEngineAssembly) {}
KV_REFLECT(SpriteRenderer, "KolviEngine", "SpriteRenderer", kEngineAssembly) {}
KV_REFLECT(ScriptableObject, "KolviEngine", "ScriptableObject", kEngineAssembly)
{
    // Names Construct as the script constructor, which gives an object made with new its engine
    // object.
    KV_CTOR(Construct);
}
KV_REFLECT(UserBehaviour, "KolviEngine", "UserBehaviour", kEngineAssembly) {}

KV_REFLECT(KolviException, "KolviEngine", "KolviException", kEngineAssembly) {}

KV_REFLECT(YieldInstruction, "KolviEngine", "YieldInstruction", kEngineAssembly) {}
KV_REFLECT(WaitForSeconds, "KolviEngine", "WaitForSeconds", kEngineAssembly)
{
    // The engine expects the seconds in the object's first field, so no member may be declared
    // before it.
    KV_F(m_Seconds);
}
KV_REFLECT(WaitForEndOfFrame, "KolviEngine", "WaitForEndOfFrame", kEngineAssembly) {}
KV_REFLECT(WaitForFixedUpdate, "KolviEngine", "WaitForFixedUpdate", kEngineAssembly) {}
KV_REFLECT(Coroutine, "KolviEngine", "Coroutine", kEngineAssembly)
{
    // Also a first field the engine relies on: it holds the engine's coroutine record.
    KV_F(m_Ptr).Private();
}

void Coroutine::Finalize()
{
    // The record is handed back before the base finaliser runs, while this object is still whole.
    FinalizeAfter([this] { InternalCalls::Coroutine_ReleaseCoroutine(this); },
                  [this] { YieldInstruction::Finalize(); });
}

sr::StaticRef<ReapplyDrivenProperties> RectTransform::reapplyDrivenProperties;

void RectTransform::add_reapplyDrivenProperties(const sr::Ref<ReapplyDrivenProperties>& handler)
{
    // Combine returns the resulting chain, so it has to be stored back; without the assignment the
    // new handler would be lost.
    reapplyDrivenProperties = ReapplyDrivenProperties::Combine(reapplyDrivenProperties, handler);
}

void RectTransform::remove_reapplyDrivenProperties(const sr::Ref<ReapplyDrivenProperties>& handler)
{
    reapplyDrivenProperties = ReapplyDrivenProperties::Remove(reapplyDrivenProperties, handler);
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // The chain is held in a local reference while it runs. A handler that adds or removes
    // handlers replaces the static slot, but this round continues with the chain it started with.
    // An empty slot means nothing is called, and the transform is passed on without a null check.
    if (sr::Ref<ReapplyDrivenProperties> handlers = reapplyDrivenProperties)
        handlers->Invoke(sr::Ref<RectTransform>(driven));
}

} // namespace KolviEngine
