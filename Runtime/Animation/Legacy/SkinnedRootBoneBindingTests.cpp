// The animator's optimized hierarchy binding asks this library, which sits above the renderers,
// for a game object's skinned mesh: an exposed transform is then driven by its mesh's root bone.
#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace hierarchytest;

void RegisterRootBoneTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLegacyAnimationClasses(registry);
}

TEST(SkinnedRootBoneBinding, AnExposedSkinnedMeshIsDrivenByItsRootBonesNode)
{
    ObjectModelEnvironment environment{&RegisterRootBoneTestClasses};
    memory::ChainedAllocator allocator;
    Transform& root = *CreateGameObject("Root", {"Transform"}).QueryTransform();
    Transform& body = *CreateGameObject("Body", {"Transform", "SkinnedMeshRenderer"}).QueryTransform();
    Transform& plain = *CreateGameObject("Body2", {"Transform", "SkinnedMeshRenderer"}).QueryTransform();
    body.SetParent(&root);
    plain.SetParent(&root);
    // Neither child is a node by its own name; only the mesh's root bone makes Body exposed.
    const AvatarConstant& avatar =
        GenericAvatar(allocator, {{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}}, {"", "Hips", "Spine"});
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetRootBoneNameHash(PathID("Hips/Spine"));
    body.GetGameObject().QueryComponent<SkinnedMeshRenderer>()->SetSharedMesh(mesh);

    AvatarTransformBindings* bindings = BindAvatarToOptimizedHierarchy(root, avatar, allocator);
    ASSERT_EQ(bindings->exposedCount, 1u);
    EXPECT_EQ(bindings->exposedTransforms[0].transform, &body);
    EXPECT_EQ(bindings->exposedTransforms[0].skeletonNode, -1);
    EXPECT_EQ(bindings->exposedTransforms[0].drivingNode, 2);
    ReleaseAvatarTransformBindings(bindings, allocator);
    DestroyAllLiveObjects();
}
} // namespace
