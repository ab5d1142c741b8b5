#include "ScriptAPI/ScriptTypes.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(Object, "KolviEngine", "Object", kEngineAssembly)
{
    KV_F(m_InstanceID).Private();
    KV_F(m_CachedPtr).Private();
}

KV_REFLECT(Component, "KolviEngine", "Component", kEngineAssembly) {}
KV_REFLECT(Behaviour, "KolviEngine", "Behaviour", kEngineAssembly) {}
KV_REFLECT(GameObject, "KolviEngine", "GameObject", kEngineAssembly) {}
KV_REFLECT(Transform, "KolviEngine", "Transform", kEngineAssembly) {}
KV_REFLECT(RectTransform, "KolviEngine", "RectTransform", kEngineAssembly) {}
KV_REFLECT(Light, "KolviEngine", "Light", kEngineAssembly) {}
KV_REFLECT(RenderTexture, "KolviEngine", "RenderTexture", kEngineAssembly) {}
KV_REFLECT(ScriptableObject, "KolviEngine", "ScriptableObject", kEngineAssembly)
{
    KV_CTOR(Construct);
}
KV_REFLECT(UserBehaviour, "KolviEngine", "UserBehaviour", kEngineAssembly) {}

KV_REFLECT(KolviException, "KolviEngine", "KolviException", kEngineAssembly) {}

KV_REFLECT(YieldInstruction, "KolviEngine", "YieldInstruction", kEngineAssembly) {}
KV_REFLECT(WaitForSeconds, "KolviEngine", "WaitForSeconds", kEngineAssembly)
{
    KV_F(m_Seconds);
}
KV_REFLECT(WaitForEndOfFrame, "KolviEngine", "WaitForEndOfFrame", kEngineAssembly) {}
KV_REFLECT(WaitForFixedUpdate, "KolviEngine", "WaitForFixedUpdate", kEngineAssembly) {}
KV_REFLECT(Coroutine, "KolviEngine", "Coroutine", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

void Coroutine::Finalize()
{
    FinalizeAfter([this] { InternalCalls::Coroutine_ReleaseCoroutine(this); },
                  [this] { YieldInstruction::Finalize(); });
}

} // namespace KolviEngine
