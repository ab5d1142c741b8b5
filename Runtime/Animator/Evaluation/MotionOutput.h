#pragma once
// What an evaluated step moved: the delta time its velocities refer to, the body's velocity and
// angular velocity, the motion, root, foot and target transforms that produced it, the gravity
// weight, the horizontal-position weight and the feet speeds. Playables accumulate, complete and
// layer their inputs' outputs; velocities and deltas convert both ways; two motion transforms
// give the step between them across loop boundaries. No allocation; any thread holding the
// records.
//
// Which parts take part: the body group (velocities, gravity weight and, for root-motion
// evaluations, the current, start and stop motion transforms) with the root-motion flag, or with
// the humanoid flag and the mask's root bit; with the humanoid flag, the previous root and target
// transforms by the root bit and each foot's transform by its goal bit.
#include <cstdint>

#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/ValueTypes.h"

namespace pelvaro::animation
{
using math::float4;
using math::xform;

struct MotionOutput
{
    float m_DeltaTime = 0;
    float4 m_Velocity{0, 0, 0, 0};
    // The rotation axis times its angle in radians, per second.
    float4 m_AngularVelocity{0, 0, 0, 0};
    xform m_PreviousMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PreviousRootX;
    xform m_LeftFootX;
    xform m_RightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0;
    // 0 when the clip keeps its horizontal root position in the pose, else 1.
    float m_PositionXZWeight = 0;
    // Left foot speed and angular speed, right foot speed and angular speed.
    float m_FeetSpeeds[4] = {};
};

// Delta time, velocities and weights 0, the current to target transforms identity; the
// previous motion transform and the feet speeds stay.
void ResetMotionOutput(MotionOutput& output);
// Ready for AccumulateMotionOutput: velocities, weights and feet speeds 0, the current to target
// transforms zero rotations of unit scale; the delta time stays.
void ClearMotionOutputForAccumulation(MotionOutput& output);
void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                      const human::HumanPoseMask& mask);
// Adds the weighted input: velocities, gravity and position weights and translations by weight,
// rotations on the sum's side by weight; feet speeds take the larger.
void AccumulateMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                            const human::HumanPoseMask& mask, float weight);
// Divides the gravity and position weights by a positive total weight, and gives what the total
// misses of 1 to the identity rotation.
void CompleteMotionOutput(MotionOutput& output, bool rootMotion, bool humanoid, const human::HumanPoseMask& mask,
                          float totalWeight);
// Moves the destination toward the source by the weight (a copy at 1 or more); feet speeds take
// the larger.
void BlendMotionOutputLayer(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool humanoid,
                            const human::HumanPoseMask& mask, float weight);

float4 DeltaPosition(const MotionOutput& output);
// Exactly the identity for no angular velocity.
float4 DeltaRotation(const MotionOutput& output);
xform DeltaTransform(const MotionOutput& output);
// Velocities over the delta time; 0 for a delta time of 0.
void SetVelocityFromDelta(MotionOutput& output, const float4& translation);
void SetAngularVelocityFromDelta(MotionOutput& output, const float4& rotation);
void SetVelocitiesFromDelta(MotionOutput& output, const xform& delta);

// The step from the previous to the current motion transform when the clip looped that many
// times between them (from start to stop once a loop), of unit scale.
xform MotionDeltaAcrossLoops(const xform& current, const xform& previous, const xform& start, const xform& stop,
                             int32_t boundaries);
// The transform composed with itself count times; the identity below 1.
xform XformPower(const xform& x, int32_t count);
} // namespace pelvaro::animation
