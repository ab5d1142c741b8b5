#pragma once
// A hall scene's place for one prefab of the built-in resources: when it wakes it makes the
// prefab under its own object, stretched over it, and adds the prefab's behaviour (a class of the
// hall's scripts, by name). The scenes thus keep one copy of each screen, the prefab, and the
// screen's behaviour finds its children as the engine tests build them. A missing prefab or class
// logs and makes nothing more. Main thread.
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class ScenePrefab final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ScenePrefab, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "ScenePrefab";

    // Makes the prefab of the built-in resources under the parent, named as the prefab, in the
    // prefab's own place or stretched over the parent; null (logged) without the prefab.
    static sr::Ref<KolviEngine::GameObject> MakeUnder(const std::string& prefabPath, KolviEngine::Transform* parent,
                                                      bool stretch);

    void Awake();

    // The made object, or null.
    sr::Ref<KolviEngine::GameObject> get_Made() const { return made; }

    // Set by the scene's writer: the prefab's resource path and its behaviour's class name.
    sr::Ref<sr::String> prefabPath;
    sr::Ref<sr::String> behaviourName;
    sr::Ref<KolviEngine::GameObject> made;
};
} // namespace GameHall::UI
