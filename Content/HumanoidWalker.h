#pragma once
// The written humanoid: a 24-bone character (its root and one node a human bone) standing in a T pose, and
// its walk, a looping muscle clip whose body moves straight ahead at a steady speed while the legs and arms
// swing. The content and the animator's humanoid tests use both.
#include <string>
#include <vector>

#include "Content/AnimationWriter.h"

class AnimationClip;
class AnimatorController;
class Avatar;
namespace pelvaro::human
{
struct Human;
}

namespace humanoidwalker
{
// Node 0 is the character's root, node b + 1 human bone b, named after the bone and nested as the body is
// ("Hips", "Hips/LeftUpperLeg", ...). The hips stand 1 m above the root; the legs swing about the body's side
// axis (their axes turn the front-back muscle onto x).
animationwriter::HumanAvatarDescription WalkerDescription();
// The path of human bone b's node below the root.
std::string WalkerBonePath(int32_t bone);

// The walk: a cycle of a second sampled 30 times a second, the body moving along +z at kWalkSpeed
// metres a second, and each foot's goal where the muscles put that foot.
inline constexpr float kWalkCycleSeconds = 1;
inline constexpr int32_t kWalkSamplesPerSecond = 30;
inline constexpr float kWalkSpeed = 1.2f;
// Both feet have axes of this length; no other bone's length is used.
inline constexpr float kFootLength = 0.2f;

// The walk's curves in the clip's order, each named as the humanoid curve it drives.
struct WalkCurves
{
    animationwriter::ClipCurves curves;
    std::vector<std::string> names;
};
// walker: the walker's human (its body height and the skeleton the foot goals are taken on).
WalkCurves WalkClipCurves(const pelvaro::human::Human& walker);

// The walker's avatar asset, named "Walker", and its walk clip, named "Walk" (the body's path, loop and start
// and stop values set; one animator binding a curve). Null when an allocator gives out.
Avatar* CreateWalkerAvatar();
AnimationClip* CreateWalkClip(const Avatar& walker);
// "Walking": one layer of one state, "Walk", playing the clip with foot IK on (the legs reach the
// walk's foot goals). Null when the allocator gives out.
AnimatorController* CreateWalkerController(AnimationClip& walk);
} // namespace humanoidwalker
