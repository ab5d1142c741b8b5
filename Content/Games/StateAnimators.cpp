/*
 * Turns a plain description of states into animation clips and one animator controller, added as
 * assets through a UiSceneWriter. AddStateController registers one callback per clip and then one
 * for the controller, and a shared list carries the live clips from the former to the latter.
 * Names become hashes, and the animated value's hash ties each clip's single curve to a controller
 * parameter.
 */
#include "Content/Games/StateAnimators.h"

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Core/Objects/ClassIDs.h"

namespace GamesContent
{
namespace
{
uint32_t HashOf(const std::string& name) { return uint32_t(::Animator::StringToHash(name.data(), name.size())); }

void ConfigureClip(AnimationClip& clip, const StateClip& made, const std::string& animatedValue, float seconds)
{
    clip.SetName(made.name.c_str());
    GenericBinding binding;
    binding.classID = kClassID_Animator;
    binding.attribute = HashOf(animatedValue);
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 1;
    curves.denseFrameCount = 2;
    // Two samples at a rate of 1 / seconds place the second one at the clip's end: for 0.5 seconds
    // the rate is 2 and the samples fall at 0 and 0.5. The length must be above zero.
    curves.denseSampleRate = 1.0f / seconds;
    curves.denseSamples = {made.from, made.to};
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    // The constant's default runs a second.
    if (clip.m_MuscleClip)
        clip.m_MuscleClip->m_StopTime = seconds;
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
}

void ConfigureController(AnimatorController& controller, const StateControllerDescription& made,
                         const std::vector<AnimationClip*>& clips)
{
    controller.SetName(made.name.c_str());
    // A state refers to its clip by index, so this order must follow the description's clips.
    for (AnimationClip* clip : clips)
        controller.m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
    const std::string layer = "Base Layer.";
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    description.stateMachines.resize(1);
    for (const ControlledState& source : made.states)
    {
        animationwriter::StateDescription state;
        state.nameID = HashOf(source.name);
        // A state called Open is hashed as Open and as Base Layer.Open; both go in the name table
        // so either hash leads back to text.
        state.pathID = HashOf(layer + source.name);
        state.clips = {source.clip};
        state.speed = source.speed;
        if (source.returns)
        {
            // Goes back to the first state once the clip has played through, exit time 1 being its
            // full length.
            animationwriter::TransitionDescription back;
            back.destinationState = 0;
            back.hasExitTime = true;
            back.exitTime = 1.0f;
            state.transitions = {back};
        }
        description.stateMachines[0].push_back(state);
        controller.m_TOS.Insert(state.nameID, source.name);
        controller.m_TOS.Insert(state.pathID, layer + source.name);
    }
    description.parameters = {{HashOf(made.animatedValue), pelvaro::kFloatType, 0.0f}};
    controller.m_TOS.Insert(HashOf(made.animatedValue), made.animatedValue);
    for (const ControllerParameter& parameter : made.parameters)
    {
        description.parameters.push_back({HashOf(parameter.name), parameter.type, 0.0f});
        controller.m_TOS.Insert(HashOf(parameter.name), parameter.name);
    }
    controller.m_Controller = animationwriter::CreateControllerConstant(description, controller.m_Allocator);
    controller.m_ControllerSize = uint32_t(controller.m_Allocator.GetBlockCount() * 4096);
}
} // namespace

ControllerOfFile AddStateController(UiContent::UiSceneWriter& writer, const StateControllerDescription& description)
{
    // Shared ownership keeps the list alive for callbacks that may run after this function
    // returns. The clips' callbacks must run before the controller's, so the clips are added
    // first.
    auto clips = std::make_shared<std::vector<AnimationClip*>>();
    for (const StateClip& clip : description.clips)
        writer.AddAsset("AnimationClip", [clip, value = description.animatedValue, seconds = description.stateSeconds,
                                          clips](Object& object) {
            auto& made = static_cast<AnimationClip&>(object);
            clips->push_back(&made);
            ConfigureClip(made, clip, value, seconds);
        });
    // Holds null until the controller's callback has run, so the caller must not use the pointer
    // before then.
    ControllerOfFile live = std::make_shared<AnimatorController*>(nullptr);
    writer.AddAsset("AnimatorController", [description, clips, live](Object& object) {
        auto& controller = static_cast<AnimatorController&>(object);
        ConfigureController(controller, description, *clips);
        *live = &controller;
    });
    return live;
}
} // namespace GamesContent
