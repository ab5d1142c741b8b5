// A level with animated characters, written and loaded as the player's start loads its first
// scene: each animator plays its written controller over its hierarchy frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Animator/AnimatorSceneTestSupport.h"
#include "Testing/LogCapture.h"

namespace animator_scene_tests
{
using namespace animatorscene;

TEST_F(AnimatorSceneTest, AStoredCharacterPlaysItsControllerAndBlendsIntoWalkOnceSpeedIsSet)
{
    const std::vector<Object*> assets = Locomotion();
    Kolvi::GameObject& character = MakeCharacter("Character", *static_cast<AnimatorController*>(assets[2]));
    ASSERT_TRUE(WriteAndLoadLevel({&character}, assets));
    Animator* loaded = LoadedAnimator("Character");
    ASSERT_NE(loaded, nullptr) << "the level loads with its animator";
    Animator& animator = *loaded;
    ASSERT_NO_FATAL_FAILURE(ExpectLoadedCharacter(animator));
    const Transform& root = *animator.GetGameObject().QueryTransform();

    const int32_t speed = Animator::StringToHash("Speed", 5);
    constexpr int32_t kSpeedFrame = 30;
    LocomotionBlend blend(kSpeedFrame);
    for (int32_t frame = 1; frame <= 120; ++frame)
    {
        // The scripts' update comes before the animators' in a frame.
        if (frame == kSpeedFrame)
        {
            EXPECT_EQ(animator.SetInteger(uint32_t(speed), 1), kParameterDone);
        }
        animatortest::StepAnimatorFrame(m_Clock, *m_Time);
        ASSERT_NE(animator.GetGraph(), nullptr);
        blend.AdvanceAndCheck(frame, animator);
    }
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0, 0, 0)) << "the root is not animated";
}

TEST_F(AnimatorSceneTest, ADamagedControllerOrAvatarInTheLevelGivesOneMessageAndTheOtherCharactersAnimate)
{
    // A layer naming a state machine the controller does not have; an avatar whose root motion
    // bone is outside its skeleton.
    const std::vector<Object*> sound = Locomotion();
    const std::vector<Object*> damaged = Locomotion();
    auto& broken = *static_cast<AnimatorController*>(damaged[2]);
    broken.SetName("Broken");
    broken.m_Controller->m_LayerArray[0]->m_StateMachineIndex = 7;
    Avatar& misfit = CreateCharacterAvatar("Misfit");
    misfit.m_Avatar->m_RootMotionBoneIndex = 9;
    Avatar& fitting = CreateCharacterAvatar("Fitting");
    auto& controller = *static_cast<AnimatorController*>(sound[2]);
    const Vector3f held(5, 5, 5);
    std::vector<Kolvi::GameObject*> characters = {
        &MakeCharacter("Walker", controller), &MakeCharacter("Stuck", broken, nullptr, held),
        &MakeCharacter("Misfit", controller, &misfit), &MakeCharacter("Fitted", controller, &fitting)};
    std::vector<Object*> assets = sound;
    assets.insert(assets.end(), damaged.begin(), damaged.end());
    assets.push_back(&misfit);
    assets.push_back(&fitting);

    LogCapture log;
    ASSERT_TRUE(WriteAndLoadLevel(characters, assets));
    for (const char* name : {"Walker", "Stuck", "Misfit", "Fitted"})
        ASSERT_NE(LoadedAnimator(name), nullptr) << name;
    for (int32_t frame = 1; frame <= 40; ++frame)
        animatortest::StepAnimatorFrame(m_Clock, *m_Time);

    std::vector<std::string> errors;
    for (const CapturedLogMessage& message : log.GetMessages())
        if (message.type == kLogTypeError)
            errors.push_back(message.message);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_EQ(log.CountMessage("Avatar Misfit holds a damaged constant (the root motion bone is out of range); it is "
                               "loaded without it"),
              1u);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) {
                                return e.rfind("Animator controller 'Broken' is invalid (", 0) == 0 &&
                                       e.find(") and is not played.") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(errors);

    // The sound characters play idle at their graphs' time; the one with the damaged avatar plays
    // as a generic character without one; the one with the damaged controller stands as stored.
    for (const char* name : {"Walker", "Misfit", "Fitted"})
    {
        const Animator& animator = *LoadedAnimator(name);
        ASSERT_NE(animator.GetGraph(), nullptr) << name;
        ExpectBlend(animator, float(animator.GetGraph()->m_FrameData.m_Time), 0, 0, name);
    }
    EXPECT_EQ(LoadedAnimator("Misfit")->GetAvatar()->GetConstant(), nullptr);
    const pelvaro::animation::AvatarConstant* used = LoadedAnimator("Misfit")->GetAvatarConstant();
    ASSERT_NE(used, nullptr) << "the default generic constant";
    EXPECT_FALSE(used->IsHuman());
    EXPECT_NE(LoadedAnimator("Fitted")->GetAvatar()->GetConstant(), nullptr);
    const Transform& stuckArm = LoadedAnimator("Stuck")->GetGameObject().QueryTransform()->GetChild(0);
    EXPECT_EQ(stuckArm.GetLocalPosition(), held);
    EXPECT_EQ(stuckArm.GetChild(0).GetLocalPosition(), held);
}
} // namespace animator_scene_tests
