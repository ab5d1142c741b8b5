#pragma once
// Tests of the animation playables: a context of four float values and a clip table of clips the
// content writer makes (the constant tests' small clip), and the animator's frame around one
// evaluation.
#include <gtest/gtest.h>

#include <functional>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/SmallClipTestSupport.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"
#include "Runtime/Animator/Playables/AnimationPlayable.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace pelvaro::animation::testing
{
// Values 0 to 2 bound to the small clip's three curves (0.5 streamed, 0.25 then
// 0.5 dense, 2 constant at time 0); value 3 bound to none.
inline constexpr uint32_t kValueCount = 4;
inline constexpr int16_t kFloatCurves[kValueCount] = {0, 1, 2, -1};
inline constexpr float kDefaults[kValueCount] = {10, 11, 12, 13};
// What the small clip gives values 0 to 2 at time 0, and its start values (an additive clip's
// reference).
inline constexpr float kClipValues[3] = {0.5f, 0.25f, 2.0f};
inline constexpr float kClipStartValues[3] = {0.0f, 1.0f, 2.0f};

struct AnimationPlayableTest : ::testing::Test
{
    AnimationPlayableTest()
    {
        constant = CreateValueArrayConstant(kFloatType, kValueCount, allocator);
        for (uint32_t i = 0; i < kValueCount; ++i)
            constant->m_ValueArray[i] = {i, 0, kFloatType, i};
        defaults = CreateValueArray(*constant, allocator);
        for (uint32_t i = 0; i < kValueCount; ++i)
            defaults->m_FloatValues[i] = kDefaults[i];
        output.m_Values = CreateValueArray(*constant, allocator);
        output.m_ValuesMask = CreateValueArrayMask(*constant, allocator);
        context.m_ValuesConstant = constant;
        context.m_DefaultValues = defaults;
        context.m_Clips = entries;
    }
    ~AnimationPlayableTest() override
    {
        DestroyValueArrayMask(output.m_ValuesMask, allocator);
        DestroyValueArray(output.m_Values, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(constant, allocator);
        DestroyAllLiveObjects();
    }

    // A clip made by the content writer, entered in the context's clip table.
    AnimationClip& AddClip(const char* name, const std::function<void(ClipMuscleConstant&)>& damage = {})
    {
        AnimationClip* clip = CreateObject<AnimationClip>(kMemAnimation);
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        clip->SetName(name);
        clip->m_MuscleClip = animationwriter::CreateClipMuscleConstant(SmallClipCurves(), clip->m_Allocator);
        clip->m_MuscleClipSize = 1;
        if (damage)
            damage(*clip->m_MuscleClip);
        AnimationSetClip& entry = entries[context.m_ClipCount++];
        entry.m_Clip = clip->m_MuscleClip;
        entry.m_UsedCurveCount = 3;
        entry.m_Bindings.m_FloatCount = kValueCount;
        entry.m_Bindings.m_FloatCurves = kFloatCurves;
        return *clip;
    }

    // The animator's frame around one evaluation of the node.
    void EvaluateGraph(AnimationPlayable& root)
    {
        BeginGraphEvaluation(context, input, output);
        root.Evaluate(context, input, output);
        FinishGraphEvaluation(context, input, output);
    }
    float Value(uint32_t i) const { return output.m_Values->m_FloatValues[i]; }

    ObjectModelEnvironment environment;
    memory::PelvaroAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    AnimationSetClip entries[4];
    AnimationPlayable::Context context;
    AnimationPlayable::Input input;
    AnimationPlayable::Output output;
    LogCapture log;
};

} // namespace pelvaro::animation::testing
