#pragma once
// The merged bindings of a list of clips: every distinct animated property gets one slot of its
// kind (float, object reference, position, rotation, scale), every clip maps those slots to its
// own curves, transform properties that hold one value in every clip are set apart with that
// value, and a controller gets one value mask per layer from the layer's skeleton mask. The
// hierarchy binding resolves the lists against game objects; the animator evaluates the set.
// Built once per owner from the owner's allocator and read-only after. Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class AnimationClip;

namespace pelvaro::animation
{
struct ControllerConstant;

struct TransformBinding
{
    uint32_t path = 0;
    // As a transform GenericBinding's: position, rotation, scale or Euler rotation.
    int32_t attribute = 0;
};

struct AnimationSetBindings
{
    uint64_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint64_t objectReferenceBindingCount = 0;
    GenericBinding* objectReferenceBindings = nullptr;
    // The leading transform bindings that vary in some clip; the constant ones follow.
    uint64_t animatedTransformCount = 0;
    uint64_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    // The constant transform bindings' values, 3 or 4 a binding, in list order.
    uint64_t constantValueCount = 0;
    float* constantValues = nullptr;
    AnimationSet* animationSet = nullptr;
};

// The curves one binding takes: a transform's position, scale and Euler rotation 3, its
// quaternion rotation 4; anything else 1.
uint32_t GetBindingCurveCount(const GenericBinding& binding);

// clips may hold nulls; parameters (a controller's m_Values, or null) get the float slots of the
// animator bindings named like them. Null when the allocator gives out.
AnimationSetBindings* BuildAnimationSetBindings(AnimationClip* const* clips, size_t clipCount, uint32_t layerCount,
                                                const ValueArrayConstant* parameters, memory::Allocator& allocator);
// Missing or non-clip references take their place as nulls; one mask a layer from its skeleton
// mask. Null for a null constant.
AnimationSetBindings* BuildControllerAnimationSetBindings(const ControllerConstant* constant,
                                                          const dynamic_array<PPtr<AnimationClip>>& clips,
                                                          memory::Allocator& allocator);
AnimationSetBindings* BuildClipAnimationSetBindings(AnimationClip* const* clips, size_t clipCount,
                                                    memory::Allocator& allocator);
// Gives everything back to the allocator the bindings were built from; null does nothing.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator);
} // namespace pelvaro::animation
