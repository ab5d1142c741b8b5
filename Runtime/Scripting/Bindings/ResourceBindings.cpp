// The engine side of KolviEngine.Resources, KolviEngine.TextAsset, KolviEngine.Hash128 and the
// scene manager's script classes: loads by path, text assets, hashes, and scene loads and
// queries by name, build index or handle.
#include <cstring>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Persistent/ProceduralWorkHooks.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

// Script arguments are turned into engine values here, an engine service does the work, and its
// answer goes back as a script object, string, array or plain value. Text asset calls first
// resolve the script object to its engine asset through RequireEngineObject. Scene calls fetch the
// RuntimeSceneManager anew and, without one, answer null, false, 0 or -1 rather than raise.
// Scripts hold scenes as integer handles, so a query looks its scene up again and no scene pointer
// has to stay valid between calls.
KolviEngine::Object* ICALL_Resources_Load(sr::String* path, sr::Type* type)
{
    if (!type)
        RaiseNullReferenceException("(null)");
    // A negative ID ends the load with null before the path is even converted.
    const int32_t classID = EngineClassIDOfScriptType(type);
    if (classID < 0)
        return nullptr;
    Object* loaded = ResourcesLoad(ToEngineString(path), classID);
    // Procedural textures of what was loaded are generated before the script sees it.
    WaitForProceduralWork();
    return ToScriptObject(loaded);
}

KolviEngine::AsyncOperation* ICALL_Resources_UnloadUnusedAssets()
{
    return WrapAsyncOperation(CreateUnloadUnusedAssetsOperation(1));
}

sr::String* ICALL_TextAsset_get_text(KolviEngine::TextAsset* self)
{
    // The text ends at the first zero byte, whereas get_bytes takes the whole view: of the nine
    // bytes line\0rest the text is "line" and the array holds all nine.
    const std::string_view text = RequireEngineObject<TextAsset>(self).GetText();
    return ToScriptString(std::string(text));
}

sr::Array<uint8_t>* ICALL_TextAsset_get_bytes(KolviEngine::TextAsset* self)
{
    const std::string_view bytes = RequireEngineObject<TextAsset>(self).GetBytes();
    return ToScriptBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

sr::String* ICALL_Hash128_Internal_Hash128ToString(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3)
{
    // The words print byte by byte in memory order, not as numbers: a word0 of 1 begins the text
    // with 01000000.
    return ToScriptString(Hash128WordsToString(word0, word1, word2, word3));
}

namespace
{
// Null stands for a missing manager as well as for a handle no scene has, so callers need one
// test.
RuntimeScene* SceneOfHandle(int32_t handle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes ? scenes->GetSceneByHandle(handle) : nullptr;
}
} // namespace

void ICALL_SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(KolviEngine::SceneManagement::Scene* scene)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* active = scenes ? scenes->GetActiveScene() : nullptr;
    // Without an active scene the last one in the list stands in: of three scenes, index 2. The
    // count test keeps the index from becoming -1 when the list is empty, and handle 0 is written
    // then.
    if (!active && scenes && scenes->GetSceneCount() > 0)
        active = scenes->GetSceneAt(scenes->GetSceneCount() - 1);
    scene->m_Handle = active ? active->handle : 0;
}

KolviEngine::AsyncOperation* ICALL_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
    sr::String* name, int32_t buildIndex, bool additive, bool mustCompleteNextFrame)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (!scenes)
        return nullptr;
    return WrapAsyncOperation(
        scenes->LoadSceneByNameOrIndex(ToEngineString(name), buildIndex, additive, mustCompleteNextFrame));
}

bool ICALL_SceneManagement_SceneManager_UnloadSceneNameIndexInternal(sr::String* name, int32_t buildIndex)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes && scenes->UnloadSceneByNameOrIndex(ToEngineString(name), buildIndex);
}

sr::String* ICALL_SceneManagement_Scene_GetNameInternal(int32_t handle)
{
    const RuntimeScene* scene = SceneOfHandle(handle);
    return scene ? ToScriptString(scene->name) : nullptr;
}

int32_t ICALL_SceneManagement_Scene_GetBuildIndexInternal(int32_t handle)
{
    const RuntimeScene* scene = SceneOfHandle(handle);
    // -1 is also the build index of a known scene outside the build, such as an empty one made at
    // run time. GetNameInternal tells the two apart, since it gives null for an unknown handle.
    return scene ? scene->buildIndex : -1;
}
