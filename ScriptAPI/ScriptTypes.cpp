#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// The engine's script assembly.
constexpr const char* kEngineAssembly = "KolviEngine.dll";

KV_REFLECT(Object, "KolviEngine", "Object", kEngineAssembly)
{
    KV_F(m_InstanceID).Private();
    KV_F(m_CachedPtr).Private();
}

KV_REFLECT(RenderTexture, "KolviEngine", "RenderTexture", kEngineAssembly) {}
KV_REFLECT(ScriptableObject, "KolviEngine", "ScriptableObject", kEngineAssembly) {}
KV_REFLECT(UserBehaviour, "KolviEngine", "UserBehaviour", kEngineAssembly) {}

} // namespace KolviEngine
