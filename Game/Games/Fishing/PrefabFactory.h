#pragma once
// The fishing table's one way to its prefabs and clips by name, out of the current game's bundle
// through the resource loader (which keeps the cache). A clone lands under the parent with a reset
// local transform and the prefab's own name. Both variants use it. Main thread only.
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
// A prefab, child or method name as a script text (autoreleased).
inline sr::String* NameText(const std::string& name)
{
    return sr::Autorelease(sr::String::FromUtf8(name));
}

class PrefabFactory
{
public:
    static constexpr const char* kMissingPrefab = "Fishing prefab not found: ";

    static PrefabFactory& Instance();

    // Without `instantiate`, the loaded prefab itself. None, and one line naming it, when the
    // bundle has no such prefab.
    sr::Ref<KolviEngine::GameObject> Instantiate(const std::string& name, KolviEngine::Transform* parent,
                                                 bool instantiate = true);
    sr::Ref<KolviEngine::AudioClip> LoadClip(const std::string& name);
};
} // namespace Fishing
