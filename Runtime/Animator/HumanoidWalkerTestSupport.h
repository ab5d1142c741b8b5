#pragma once
// Test support: the written walker as live objects, its avatar, walk and controller, and its
// hierarchy (one transform a skeleton node, named after its bone, standing in the T pose).
#include <string>
#include <vector>

#include "Content/HumanoidWalker.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"

namespace walkertest
{
// The walker's assets, destroyed with the holder (after the characters using them).
struct WalkerAssets
{
    WalkerAssets()
    {
        avatar = humanoidwalker::CreateWalkerAvatar();
        walk = humanoidwalker::CreateWalkClip(*avatar);
        controller = humanoidwalker::CreateWalkerController(*walk);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~WalkerAssets()
    {
        Object::DestroySingle(controller);
        Object::DestroySingle(walk);
        Object::DestroySingle(avatar);
    }
    WalkerAssets(const WalkerAssets&) = delete;
    WalkerAssets& operator=(const WalkerAssets&) = delete;

    Avatar* avatar = nullptr;
    AnimationClip* walk = nullptr;
    AnimatorController* controller = nullptr;
};

// The skeleton's transforms below the root, which holds the animator given the walker's avatar
// and controller (culling 0: it needs no renderer).
inline Animator& MakeWalker(Kolvi::GameObject& root, const WalkerAssets& assets)
{
    std::vector<Transform*> nodes = {root.QueryTransform()};
    for (const animationwriter::SkeletonNodeDescription& node : humanoidwalker::WalkerDescription().skeleton.nodes)
    {
        if (node.parent < 0)
            continue;
        const std::string name = node.path.substr(node.path.rfind('/') + 1);
        Transform* transform = CreateGameObject(name.c_str(), {"Transform"}).QueryTransform();
        transform->SetParent(nodes[node.parent]);
        transform->SetLocalPosition(Vector3f(node.localX.t.x, node.localX.t.y, node.localX.t.z));
        nodes.push_back(transform);
    }
    Animator& animator = *root.QueryComponent<Animator>();
    animator.SetCullingMode(Animator::kCullAlwaysAnimate);
    animator.SetAvatarReference(PPtr<Avatar>(assets.avatar));
    animator.SetControllerReference(PPtr<RuntimeAnimatorController>(assets.controller));
    return animator;
}
} // namespace walkertest
