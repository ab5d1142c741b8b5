// A level with an animated character, written and loaded as the player's start loads its first
// scene: the animator plays its written controller over its hierarchy frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ManagerStandIns.h"

namespace
{
using pelvaro::animation::kConditionGreater;

// Both clips are 4 s long and move "Arm" and "Arm/Hand" linearly from the origin: each position
// is its clip's rate times the clip's time.
constexpr float kClipSeconds = 4;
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

AnimationClip& CreatePathClip(const char* name, const ClipRates& rates)
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    clip.SetName(name);
    for (const char* path : {"Arm", "Arm/Hand"})
    {
        GenericBinding binding;
        binding.path = hierarchytest::PathID(path);
        binding.attribute = int32_t(kBindTransformPosition);
        binding.classID = kClassID_Transform;
        clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    }
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 6;
    curves.denseFrameCount = 2;
    curves.denseSampleRate = 1 / kClipSeconds;
    curves.denseSamples = {0, 0, 0, 0, 0, 0};
    for (const float* rate : {rates.arm, rates.hand})
        for (int32_t axis = 0; axis < 3; ++axis)
            curves.denseSamples.push_back(rate[axis] * kClipSeconds);
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    clip.m_MuscleClip->m_StopTime = kClipSeconds;
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
    return clip;
}

// Idle, then walk once the int parameter "Speed" is above 0.
AnimatorController& CreateLocomotion(AnimationClip& idle, AnimationClip& walk)
{
    AnimatorController& controller = *CreateObject<AnimatorController>(kMemAnimation);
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
    start.conditions = {{kConditionGreater, speed, 0}};
    idling.transitions = {start};
    animationwriter::StateDescription walking;
    walking.nameID = kWalkState;
    walking.clips = {1};
    description.stateMachines = {{idling, walking}};
    description.parameters = {{speed, pelvaro::kIntType, 0}};
    controller.m_Controller = animationwriter::CreateControllerConstant(description, controller.m_Allocator);
    controller.m_ControllerSize = uint32_t(controller.m_Allocator.GetBlockCount() * 4096);
    controller.m_TOS.Insert(kIdleState, "Idle");
    controller.m_TOS.Insert(kWalkState, "Walk");
    controller.m_TOS.Insert(speed, "Speed");
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&idle));
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&walk));
    return controller;
}

void RegisterAnimatorSceneClasses(ClassRegistry& registry)
{
    RegisterManagerStandIns(registry);
    RegisterSerializeManagerClasses(registry);
    RegisterLoadingClasses(registry);
    RegisterLevelManagerStandIns(registry);
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

class AnimatorSceneTest : public ManagerFilesTest
{
protected:
    static constexpr const char* kScenePath = "Assets/Scenes/Walk.kolvi";

    AnimatorSceneTest() : ManagerFilesTest(&RegisterAnimatorSceneClasses) {}

    void SetUp() override
    {
        ManagerFilesTest::SetUp();
        auto* settings = CreateObject<StandIn::BuildSettings>(kMemBaseObject);
        settings->scenes = {kScenePath};
        SetManagerAt(kBuildSettingsSlot, settings);
        GetPreloadManager().SetSleepFunction([](double) {});
        CreateRuntimeSceneManager();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        m_Time->Update();
        if (!JobQueueExists())
        {
            CreateJobQueue("Animator scene tests", "Animator scene worker");
            m_OwnsQueue = true;
        }
    }
    void TearDown() override
    {
        if (Kolvi::GameObject* character = FindCharacter())
            DestroyGameObjectHierarchy(*character);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        if (m_OwnsQueue)
            DestroyJobQueue();
        DestroyPreloadManager();
        DestroyRuntimeSceneManager();
        ManagerFilesTest::TearDown();
    }

    static Kolvi::GameObject* FindCharacter()
    {
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        FindObjectsOfClass(kClassID_GameObject, gameObjects, false);
        for (Object* object : gameObjects)
            if (std::string("Character") == object->GetName())
                return static_cast<Kolvi::GameObject*>(object);
        return nullptr;
    }

    // The first level: a character (root with the animator, "Arm", "Arm/Hand") playing the
    // controller over its two clips, written beside its shared assets and loaded as the player's
    // start loads it; the loaded animator.
    Animator* WriteAndLoadLevel()
    {
        AnimationClip& idle = CreatePathClip("Idle", kIdleRates);
        AnimationClip& walk = CreatePathClip("Walk", kWalkRates);
        AnimatorController& controller = CreateLocomotion(idle, walk);
        Kolvi::GameObject& character = CreateGameObject("Character", {"Transform", "Animator"});
        Kolvi::GameObject& arm = CreateGameObject("Arm", {"Transform"});
        Kolvi::GameObject& hand = CreateGameObject("Hand", {"Transform"});
        arm.QueryTransform()->SetParent(character.QueryTransform());
        hand.QueryTransform()->SetParent(arm.QueryTransform());
        character.QueryComponent<Animator>()->SetControllerReference(PPtr<RuntimeAnimatorController>(&controller));

        std::vector<std::pair<int64_t, Object*>> objects;
        for (Object* object : std::initializer_list<Object*>{&idle, &walk, &controller})
            objects.emplace_back(int64_t(objects.size() + 1), object);
        for (Kolvi::GameObject* gameObject : {&character, &arm, &hand})
        {
            objects.emplace_back(int64_t(objects.size() + 1), gameObject);
            for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.emplace_back(int64_t(objects.size() + 1), &gameObject->GetComponentAtIndex(i));
        }
        const std::string folder = m_Root + "/Data/";
        const std::string levelFile = GetLevelFileName(0);
        const std::string sharedAssetsFile = "sharedassets0.assets";
        std::filesystem::create_directories(folder);
        WriteDiskFile(folder + levelFile, BuildFileOfLiveObjects(SerializedFileLayout(), objects));
        const PlayerDataFiles shared = BuildObjectFile(SerializedFileLayout(), sharedAssetsFile, {}, true);
        EXPECT_EQ(shared.error, "");
        WriteDiskFile(folder + sharedAssetsFile, shared.files.at(sharedAssetsFile));
        PathRemapTable& remaps = GetPersistentManager()->GetPathRemapTable();
        remaps.SetPathRemap(levelFile, folder + levelFile);
        remaps.SetPathRemap(sharedAssetsFile, folder + sharedAssetsFile);
        DestroyGameObjectHierarchy(character);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        for (Object* asset : std::initializer_list<Object*>{&controller, &walk, &idle})
            Object::DestroySingle(asset);

        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        scenes.CreateAndActivateEmptyScene();
        constexpr uint8_t kZeroGUID[16] = {};
        if (!scenes.LoadScene(kScenePath, levelFile, sharedAssetsFile, kZeroGUID, 0, kSceneLoadFirstScene))
            return nullptr;
        Kolvi::GameObject* loaded = FindCharacter();
        return loaded ? loaded->QueryComponent<Animator>() : nullptr;
    }

    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    TimeManager* m_Time = nullptr;
    bool m_OwnsQueue = false;
};

Vector3f Scaled(const float* rate, float time)
{
    return Vector3f(rate[0] * time, rate[1] * time, rate[2] * time);
}

TEST_F(AnimatorSceneTest, AStoredCharacterPlaysItsControllerAndBlendsIntoWalkOnceSpeedIsSet)
{
    Animator* loaded = WriteAndLoadLevel();
    ASSERT_NE(loaded, nullptr) << "the level loads with its animator";
    Animator& animator = *loaded;
    EXPECT_EQ(animator.GetAvatarReference().GetInstanceID(), 0) << "no avatar: the default generic one animates";
    Transform& root = *animator.GetGameObject().QueryTransform();
    ASSERT_EQ(root.GetChildCount(), 1);
    Transform& arm = root.GetChild(0);
    ASSERT_EQ(arm.GetChildCount(), 1);
    Transform& hand = arm.GetChild(0);

    const int32_t speed = Animator::StringToHash("Speed", 5);
    constexpr int32_t kSpeedFrame = 30;
    // The graph's time in the frame the transition began (the walk state's time and the
    // transition's progress count from there), and the progress in the idle state's normalized
    // time.
    double walkStart = 0;
    double transition = 0;
    double previousTime = 0;
    for (int32_t frame = 1; frame <= 120; ++frame)
    {
        // The scripts' update comes before the animators' in a frame.
        if (frame == kSpeedFrame)
            EXPECT_EQ(animator.SetInteger(uint32_t(speed), 1), kParameterDone);
        animatortest::StepAnimatorFrame(m_Clock, *m_Time);
        ASSERT_NE(animator.GetGraph(), nullptr);
        const double time = animator.GetGraph()->m_FrameData.m_Time;
        if (frame == kSpeedFrame)
            walkStart = time;
        else if (frame > kSpeedFrame)
            transition += (time - previousTime) / (kTransitionDuration * kClipSeconds);
        previousTime = time;
        if (frame != 29 && frame != 31 && frame != 45 && frame != 60)
            continue;
        // The idle clip at the graph's time, cross-faded into the walk clip from the frame Speed
        // was set (the animators' update sees it that frame), over the transition's 0.4 s.
        const float idleTime = float(time);
        const float walkTime = frame >= kSpeedFrame ? float(time - walkStart) : 0;
        const float w = frame > kSpeedFrame ? float(std::min(transition, 1.0)) : 0;
        const Vector3f expectedArm =
            Scaled(kIdleRates.arm, idleTime) * (1 - w) + Scaled(kWalkRates.arm, walkTime) * w;
        const Vector3f expectedHand =
            Scaled(kIdleRates.hand, idleTime) * (1 - w) + Scaled(kWalkRates.hand, walkTime) * w;
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(arm.GetLocalPosition()[axis], expectedArm[axis], 1e-5f) << "frame " << frame << " w " << w;
            EXPECT_NEAR(hand.GetLocalPosition()[axis], expectedHand[axis], 1e-5f) << "frame " << frame << " w " << w;
        }
        if (frame == 45)
            EXPECT_GT(w, 0.5f) << "halfway through the cross-fade";
        if (frame == 60)
            EXPECT_EQ(w, 1.0f) << "walking alone";
    }
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0, 0, 0)) << "the root is not animated";
}
} // namespace
