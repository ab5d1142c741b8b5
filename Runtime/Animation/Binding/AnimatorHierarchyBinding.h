#pragma once
// Connects an animator's value array to its game object hierarchy: the avatar's skeleton nodes
// to transforms (all of them, or the exposed children of an optimized hierarchy), every binding
// of the animation set to a transform or a property, constant transform curves the hierarchy
// already holds dropped, the hierarchy's values read as the defaults, and the evaluated values
// written back each frame. Every bound object is watched: its destruction clears the targets
// holding it, so no write touches it afterwards.
// Binding, release, the float, reference and root writes and the flush run on the main thread.
// WriteTransformValues and WritePoseToAvatarTransforms run in the animator's jobs (one a
// animator, several in parallel): they touch only their own records' transforms and raise
// pending change flags; the main thread announces them with FlushHierarchyChanges once the
// jobs are done.
#include <cstdint>

#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Binding/CurveTarget.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/SkeletonPoseValues.h"

namespace Kolvi
{
class GameObject;
}
class Mesh;
class Transform;

namespace pelvaro::animation
{
struct ControllerConstant;

struct ExposedTransform
{
    Transform* transform = nullptr;
    int32_t skeletonNode = -1;
    // The skeleton node of the transform's skinned mesh root bone when it has one, else the
    // skeleton node.
    int32_t drivingNode = -1;
};

inline constexpr uint32_t kAvatarNodesBound = 3;

struct AvatarTransformBindings
{
    uint64_t nodeCount = 0;
    Transform** nodeTransforms = nullptr;
    uint32_t flags = 0;
    int32_t rootObject = 0;
    uint64_t exposedCount = 0;
    ExposedTransform* exposedTransforms = nullptr;
    // Local position and rotation of every bound node at binding time; scales stay 1.
    skeleton::SkeletonPose* nodePose = nullptr;
};

struct BindingEvaluationMemory
{
    ValueArrayConstant* valueConstant = nullptr;
    ValueArray* values = nullptr;
    // Per skeleton node its position, rotation and scale value index (all bits set for none).
    SkeletonTQSMap* nodeValueIndices = nullptr;
    uint8_t* layerRootMotionFlags = nullptr;
    const AvatarConstant* avatar = nullptr;
    const ControllerConstant* controller = nullptr;
    AnimationSet* animationSet = nullptr;
};

struct AnimatorBindingTargets
{
    uint64_t transformTargetCount = 0;
    CurveTarget* transformTargets = nullptr;
    uint64_t floatTargetCount = 0;
    CurveTarget* floatTargets = nullptr;
    uint64_t objectReferenceTargetCount = 0;
    CurveTarget* objectReferenceTargets = nullptr;
    uint8_t* exposedScaleFlags = nullptr;
    uint32_t changeMask = 0;
    uint8_t usesRectTransforms = 0;
    BindingEvaluationMemory* evaluationMemory = nullptr;
    uint8_t constantCurvesDropped = 0;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

// What the optimized hierarchy needs of a skinned mesh renderer, which lives above this
// library: the mesh of the game object's skinned mesh renderer (class 137 or derived), or null.
// Installed by the libraries that know the renderer; without it no exposed transform is driven
// by a root bone.
using SkinnedMeshOfGameObject = const Mesh* (*)(Kolvi::GameObject& gameObject);
void SetSkinnedMeshOfGameObject(SkinnedMeshOfGameObject query);

AvatarTransformBindings* BindAvatarToHierarchy(Transform& root, const AvatarConstant& avatar,
                                               memory::Allocator& allocator);
AvatarTransformBindings* BindAvatarToOptimizedHierarchy(Transform& root, const AvatarConstant& avatar,
                                                        memory::Allocator& allocator);
void ReleaseAvatarTransformBindings(AvatarTransformBindings* bindings, memory::Allocator& allocator);

AnimatorBindingTargets* BindAnimationSetToHierarchy(const AnimationSetBindings& set, Transform& root,
                                                    const AvatarConstant& avatar, const ControllerConstant* controller,
                                                    bool dropConstants, memory::Allocator& allocator);
AnimatorBindingTargets* BindAnimationSetToOptimizedHierarchy(const AnimationSetBindings& set, Transform& root,
                                                             const AvatarConstant& avatar,
                                                             const ControllerConstant* controller,
                                                             const AvatarTransformBindings& avatarBindings,
                                                             bool dropConstants, memory::Allocator& allocator);
void ReleaseAnimatorBindingTargets(AnimatorBindingTargets* targets, memory::Allocator& allocator);

void WriteFloatValues(AnimatorBindingTargets& targets, const ValueArray& values);
void WriteObjectReferenceValues(AnimatorBindingTargets& targets, const ValueArray& values);
// skip: the root when root motion writes it apart, or null.
void WriteTransformValues(const AnimatorBindingTargets& targets, const ValueArray& values, const Transform* skip);
bool HasRootValuesToWrite(const AnimatorBindingTargets& targets, bool applyRootMotion);
void WriteRootTransformValues(const AnimatorBindingTargets& targets, const ValueArray& values, Transform& root,
                              bool applyRootMotion);
void WritePoseToAvatarTransforms(const AvatarTransformBindings& bindings, const skeleton::SkeletonPose& pose,
                                 uint32_t firstNode);
void FlushHierarchyChanges(Transform& root);
} // namespace pelvaro::animation
