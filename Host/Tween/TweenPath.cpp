/*
 * Keeps a static list of the awake paths, which Awake fills and OnDestroy empties, so that NodesOf
 * finds a path by name without searching the scene.
 */
#include "Host/Tween/TweenPath.h"

#include <algorithm>

#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Logging.h"

namespace Tweening
{
namespace
{
// The awake paths, in the order they woke.
std::vector<TweenPath*>& AwakePaths()
{
    static std::vector<TweenPath*> paths;
    return paths;
}
} // namespace

KV_REFLECT(TweenPath, kTweenNamespace, "TweenPath", kTweenAssembly)
{
    KV_F(pathName);
    KV_F(nodes);
    KV_M(Awake);
    KV_M(OnDestroy);
}

std::vector<KolviEngine::Vector3> TweenPath::NodesOf(const std::string& name)
{
    // A path without a name is skipped, and of two with one name the earlier to wake wins. The
    // caller gets a copy of its nodes.
    for (TweenPath* path : AwakePaths())
        if (path->pathName && path->pathName->ToUtf8() == name)
            return std::vector<KolviEngine::Vector3>(path->nodes->begin(), path->nodes->end());
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8("TweenPath: no path " + name)));
    return {};
}

void TweenPath::Awake() { AwakePaths().push_back(this); }

void TweenPath::OnDestroy() { std::erase(AwakePaths(), this); }
} // namespace Tweening
