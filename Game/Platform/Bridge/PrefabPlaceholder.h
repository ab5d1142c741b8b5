#pragma once
// Stands in a scene for a piece of interface kept as a prefab: when it starts it puts a copy of
// the prefab under itself, sized to the sprite of the copy's image and stretched over this object,
// and hides itself. A copy whose image has no sprite is destroyed again with an error line.
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class PrefabPlaceholder : public KolviEngine::UserBehaviour
{
    KV_CLASS(PrefabPlaceholder, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "PrefabPlaceholder";

    void Start();

    // The prefab to place; none only hides the placeholder.
    sr::Ref<KolviEngine::GameObject> Prefab;
};

} // namespace GamePlatform
