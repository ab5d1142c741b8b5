#pragma once
// Test support of the stored locomotion character: two clips, idle and walk, that move "Arm" and
// "Arm/Hand" below the animator's game object linearly, a controller that cross-fades from idle
// into walk once "Speed" passes its threshold, and the blend the transforms show frame by frame.
// The writers fill objects made as a level's are (reset and empty), so both the scene tests and
// the player's content can use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Core/Transform/Transform.h"

namespace animatorscene
{
using pelvaro::animation::kConditionGreater;

// Both clips are 4 s long and move "Arm" and "Arm/Hand" linearly from the origin: each position
// is its clip's rate times the clip's time.
inline constexpr float kClipSeconds = 4;
struct ClipRates
{
    float arm[3];
    float hand[3];
};
constexpr ClipRates kIdleRates = {{0.25f, 0.5f, 0.75f}, {0, 1, 0}};
constexpr ClipRates kWalkRates = {{-1, 0, 0.5f}, {2, 0, -1}};
// The transition from idle to walk lasts a tenth of the idle state (0.4 s).
constexpr float kTransitionDuration = 0.1f;
constexpr uint32_t kIdleState = 0xB1;
constexpr uint32_t kWalkState = 0xB2;

inline void WritePathClip(AnimationClip& clip, const char* name, const ClipRates& rates)
{
    std::vector<float> ends;
    for (const float* rate : {rates.arm, rates.hand})
        for (int32_t axis = 0; axis < 3; ++axis)
            ends.push_back(rate[axis] * kClipSeconds);
    animatortest::WritePositionClip(clip, {"Arm", "Arm/Hand"}, ends, kClipSeconds);
    clip.SetName(name);
}

// Idle, then walk once the parameter "Speed" of the type given is above the threshold.
inline void WriteLocomotion(AnimatorController& controller, AnimationClip& idle, AnimationClip& walk,
                            uint32_t speedType, float threshold)
{
    controller.SetName("Locomotion");
    const uint32_t speed = uint32_t(Animator::StringToHash("Speed", 5));
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    animationwriter::StateDescription idling;
    idling.nameID = kIdleState;
    idling.clips = {0};
    animationwriter::TransitionDescription start;
    start.destinationState = 1;
    start.duration = kTransitionDuration;
    start.conditions = {{kConditionGreater, speed, threshold}};
    idling.transitions = {start};
    animationwriter::StateDescription walking;
    walking.nameID = kWalkState;
    walking.clips = {1};
    description.stateMachines = {{idling, walking}};
    description.parameters = {{speed, speedType, 0}};
    controller.m_Controller = animationwriter::CreateControllerConstant(description, controller.m_Allocator);
    controller.m_ControllerSize = uint32_t(controller.m_Allocator.GetBlockCount() * 4096);
    controller.m_TOS.Insert(kIdleState, "Idle");
    controller.m_TOS.Insert(kWalkState, "Walk");
    controller.m_TOS.Insert(speed, "Speed");
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&idle));
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&walk));
}

inline Vector3f Scaled(const float* rate, float time)
{
    return Vector3f(rate[0] * time, rate[1] * time, rate[2] * time);
}

// The character's arm and hand: the idle clip at its time cross-faded by w into the walk clip at
// its time.
inline void ExpectBlend(const Animator& animator, float idleTime, float walkTime, float w, const std::string& where)
{
    const Transform& arm = animator.GetGameObject().QueryTransform()->GetChild(0);
    const Transform& hand = arm.GetChild(0);
    const Vector3f expectedArm = Scaled(kIdleRates.arm, idleTime) * (1 - w) + Scaled(kWalkRates.arm, walkTime) * w;
    const Vector3f expectedHand = Scaled(kIdleRates.hand, idleTime) * (1 - w) + Scaled(kWalkRates.hand, walkTime) * w;
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(arm.GetLocalPosition()[axis], expectedArm[axis], 1e-5f) << where << " w " << w;
        EXPECT_NEAR(hand.GetLocalPosition()[axis], expectedHand[axis], 1e-5f) << where << " w " << w;
    }
}

// The loaded character has no avatar (the default generic one animates) and its arm and hand
// below it.
inline void ExpectLoadedCharacter(const Animator& animator)
{
    EXPECT_EQ(animator.GetAvatarReference().GetInstanceID(), 0) << "no avatar: the default generic one animates";
    const Transform& root = *animator.GetGameObject().QueryTransform();
    ASSERT_EQ(root.GetChildCount(), 1);
    ASSERT_EQ(root.GetChild(0).GetChildCount(), 1);
}

// The blend the controller shows when Speed is set before the animators' update of one frame:
// the idle clip at the graph's time, cross-faded into the walk clip, whose time counts from the
// graph's time of that frame, over the transition's 0.4 s of the idle state.
class LocomotionBlend
{
public:
    explicit LocomotionBlend(int32_t speedFrame) : m_SpeedFrame(speedFrame) {}

    // After each frame's animator update, frames counted from 1, with the graph's time.
    void Advance(int32_t frame, double graphTime)
    {
        if (frame == m_SpeedFrame)
            m_WalkStart = graphTime;
        else if (frame > m_SpeedFrame)
            m_Transition += (graphTime - m_Time) / (kTransitionDuration * kClipSeconds);
        m_Time = graphTime;
        m_Frame = frame;
    }
    float Weight() const { return m_Frame > m_SpeedFrame ? float(std::min(m_Transition, 1.0)) : 0; }
    void ExpectOn(const Animator& animator) const
    {
        const float walkTime = m_Frame >= m_SpeedFrame ? float(m_Time - m_WalkStart) : 0;
        ExpectBlend(animator, float(m_Time), walkTime, Weight(), "frame " + std::to_string(m_Frame));
    }
    // After each frame's update of the animator, which has its graph: the frame before Speed, the
    // one after, a quarter second after (halfway through the cross-fade) and half a second after
    // (walking alone) are checked.
    void AdvanceAndCheck(int32_t frame, const Animator& animator)
    {
        Advance(frame, animator.GetGraph()->m_FrameData.m_Time);
        if (frame == m_SpeedFrame - 1 || frame == m_SpeedFrame + 1)
            ExpectOn(animator);
        if (frame == m_SpeedFrame + 15)
        {
            ExpectOn(animator);
            EXPECT_GT(Weight(), 0.5f) << "halfway through the cross-fade";
        }
        if (frame == m_SpeedFrame + 30)
        {
            ExpectOn(animator);
            EXPECT_EQ(Weight(), 1.0f) << "walking alone";
        }
    }

private:
    int32_t m_SpeedFrame;
    int32_t m_Frame = 0;
    double m_Time = 0;
    double m_WalkStart = 0;
    double m_Transition = 0;
};

} // namespace animatorscene
