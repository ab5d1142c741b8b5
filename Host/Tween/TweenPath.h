#pragma once
// A path drawn in the scene: its name and its nodes in world space, found by name while its
// object is awake, for the table-driven face's path moves. Main thread.
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Tweening
{
class TweenPath final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TweenPath, KolviEngine::UserBehaviour)
public:
    // The nodes of the first awake path of the name; none, with one error line, when no path has it.
    static std::vector<KolviEngine::Vector3> NodesOf(const std::string& name);

    void Awake();
    void OnDestroy();

    sr::Ref<sr::String> pathName;
    sr::Ref<sr::List<KolviEngine::Vector3>> nodes = sr::New<sr::List<KolviEngine::Vector3>>();
};
} // namespace Tweening
