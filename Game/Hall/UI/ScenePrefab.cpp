/*
 * Fills a scene's placeholder with a built-in prefab when the placeholder wakes. Awake has
 * MakeUnder load, instantiate, name and parent the prefab, then looks up the behaviour class by
 * name and adds it to the made object. The behaviour comes last, so that the prefab's children
 * already stand under the scene when it is added.
 */
#include "Game/Hall/UI/ScenePrefab.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Metadata.h"

namespace GameHall::UI
{
KV_REFLECT(ScenePrefab, kUiNamespace, "ScenePrefab", GameCore::kGameAssembly)
{
    KV_F(prefabPath);
    KV_F(behaviourName);
    KV_F(made);
    KV_M(Awake);
}

sr::Ref<KolviEngine::GameObject> ScenePrefab::MakeUnder(const std::string& prefabPath, KolviEngine::Transform* parent,
                                                        bool stretch)
{
    const sr::Ref<sr::String> path = sr::String::FromUtf8(prefabPath.c_str());
    const sr::Ref<KolviEngine::GameObject> prefab = KolviEngine::Resources::Load<KolviEngine::GameObject>(path.Get());
    if (!prefab)
    {
        GameCore::LogWithStack("no prefab \"" + prefabPath + "\" in the built-in resources", kTag);
        return nullptr;
    }
    const sr::Ref<KolviEngine::GameObject> made = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab.Get());
    // The prefab's own name, so paths below the scene read as in the prefab.
    made->set_name(prefab->get_name().Get());
    const sr::Ref<KolviEngine::Transform> transform = made->get_transform();
    // The prefab's own place and scale stand under the parent.
    transform->SetParent(parent, false);
    // The cast gives null for a plain Transform, so just a RectTransform is stretched.
    if (auto* rect = stretch ? sr::As<KolviEngine::RectTransform>(transform.Get()) : nullptr)
        UiUtil::Stretch(rect);
    return made;
}

void ScenePrefab::Awake()
{
    const std::string path = prefabPath ? prefabPath->ToUtf8() : std::string();
    made = MakeUnder(path, get_transform().Get(), true);
    // Without a behaviour name the prefab stands as it is, and nothing is logged.
    if (!made || !behaviourName)
        return;
    const std::string name = behaviourName->ToUtf8();
    // The search is within kUiNamespace, so behaviourName is the bare class name.
    if (const sr::ClassInfo* cls = sr::FindClassAnywhere(kUiNamespace, name.c_str()))
        made->AddComponent(static_cast<sr::RuntimeType*>(sr::GetTypeObject(cls)));
    else
        GameCore::LogWithStack("the scene prefab \"" + path + "\" has no behaviour class " + name, kTag);
}
} // namespace GameHall::UI
