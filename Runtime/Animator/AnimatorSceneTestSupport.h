/*
 * Turns live objects into a level file and loads it back, so that a test animates objects which
 * have been through serialization. Locomotion makes the assets and MakeCharacter the hierarchies
 * over them. WriteAndLoadLevel takes both, writes them, destroys them and loads the level, so
 * pointers from before the call dangle after it and LoadedAnimator finds the new animators by
 * name. The fixture's SetUp has to run first, because loading uses the scene manager, build
 * settings and clock it puts in place.
 */
#pragma once
// Test support of the stored-scene tests: characters (a root with the animator over "Arm" and
// "Arm/Hand") playing a controller of two clips, idle and walk, written into the first level with
// their assets and loaded as the player's start loads it, then animated frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Content/PlayerDataFolder.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/LocomotionTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ManagerStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animatorscene
{
inline AnimationClip& CreatePathClip(const char* name, const ClipRates& rates)
{
    // Nothing owns the new clip yet; a clip listed among the assets of WriteAndLoadLevel is
    // destroyed there.
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    WritePathClip(clip, name, rates);
    return clip;
}

// Idle, then walk once the int parameter "Speed" is above 0.
inline AnimatorController& CreateLocomotion(AnimationClip& idle, AnimationClip& walk)
{
    AnimatorController& controller = *CreateObject<AnimatorController>(kMemAnimation);
    WriteLocomotion(controller, idle, walk, pelvaro::kIntType, 0);
    return controller;
}

inline void RegisterAnimatorSceneClasses(ClassRegistry& registry)
{
    // The fixture takes a single registration function, so a test with a class of its own wraps
    // this one and adds to it.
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
    // The same path goes into the build settings and into LoadScene; the two have to agree.
    static constexpr const char* kScenePath = "Assets/Scenes/Walk.kolvi";

    // A test's own registration calls RegisterAnimatorSceneClasses too.
    explicit AnimatorSceneTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterAnimatorSceneClasses)
        : ManagerFilesTest(registerClasses)
    {
    }

    void SetUp() override
    {
        ManagerFilesTest::SetUp();
        auto* settings = CreateObject<StandIn::BuildSettings>(kMemBaseObject);
        settings->scenes = {kScenePath};
        SetManagerAt(kBuildSettingsSlot, settings);
        // Waits in the preload manager return at once and spend no real time.
        GetPreloadManager().SetSleepFunction([](double) {});
        CreateRuntimeSceneManager();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        // Reset and first update happen at the clock's starting 10.0 s, before a test advances it.
        m_Time->ResetTime(true);
        m_Time->Update();
        // A queue made elsewhere is used as it is; m_OwnsQueue makes TearDown destroy the queue
        // only if it was created here.
        if (!JobQueueExists())
        {
            CreateJobQueue("Animator scene tests", "Animator scene worker");
            m_OwnsQueue = true;
        }
    }
    void TearDown() override
    {
        // The animators go first, then the director runs an update phase without them while the
        // time manager is still in its slot.
        DestroyRootHierarchies();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        // The slot is emptied before the object is destroyed, so it never holds a dangling
        // pointer.
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        if (m_OwnsQueue)
            DestroyJobQueue();
        DestroyPreloadManager();
        DestroyRuntimeSceneManager();
        ManagerFilesTest::TearDown();
    }

    static Animator* LoadedAnimator(const std::string& name)
    {
        // Null means either no live object of that name or one without an animator.
        Kolvi::GameObject* character = FindLiveGameObject(name);
        return character ? character->QueryComponent<Animator>() : nullptr;
    }

    // A character: the root with the animator over "Arm" and "Arm/Hand", at the positions given.
    Kolvi::GameObject& MakeCharacter(const char* name, RuntimeAnimatorController& controller, Avatar* avatar = nullptr,
                                     const Vector3f& armAt = Vector3f(0, 0, 0))
    {
        Kolvi::GameObject& character = CreateGameObject(name, {"Transform", "Animator"});
        Kolvi::GameObject& arm = CreateGameObject("Arm", {"Transform"});
        Kolvi::GameObject& hand = CreateGameObject("Hand", {"Transform"});
        arm.QueryTransform()->SetParent(character.QueryTransform());
        hand.QueryTransform()->SetParent(arm.QueryTransform());
        // Set after parenting, since the value is relative to the parent. Both children get armAt,
        // so with (5, 5, 5) the hand stands at (10, 10, 10) in the root's space.
        arm.QueryTransform()->SetLocalPosition(armAt);
        hand.QueryTransform()->SetLocalPosition(armAt);
        Animator& animator = *character.QueryComponent<Animator>();
        animator.SetAvatarReference(PPtr<Avatar>(avatar));
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(&controller));
        return character;
    }

    // The first level of the characters and the assets, written beside its (empty) shared assets
    // and loaded as the player's start loads it; the live ones are destroyed before the load. An
    // object of storedForms is written as its stored form: the other object's bytes and tree
    // under the first's class (every object of that class has to have one).
    bool WriteAndLoadLevel(const std::vector<Kolvi::GameObject*>& characters, const std::vector<Object*>& assets,
                           const std::map<Object*, Object*>& storedForms = {})
    {
        // Path IDs count from 1 with the assets first: idle 1, walk 2 and the controller 3 for a
        // single Locomotion set. The hierarchies are appended behind them.
        std::vector<std::pair<int64_t, Object*>> objects;
        for (Object* asset : assets)
            objects.emplace_back(int64_t(objects.size() + 1), asset);
        for (Kolvi::GameObject* character : characters)
            AddHierarchyObjects(*character, objects);
        const std::string folder = m_Root + "/Data/";
        const std::string levelFile = GetLevelFileName(0);
        const std::string sharedAssetsFile = "sharedassets0.assets";
        std::filesystem::create_directories(folder);
        // Every object is mapped before the first one is written, so a reference to an object
        // later in the file also finds its path ID.
        TestFileMapper mapper;
        for (const auto& [pathID, object] : objects)
            mapper.Add(object->GetInstanceID(), pathID);
        SerializedFileWriter writer{SerializedFileLayout()};
        for (const auto& [pathID, object] : objects)
        {
            const auto stored = storedForms.find(object);
            if (stored == storedForms.end())
            {
                AddLiveObject(writer, *object, pathID, kTransferFileIdentifiers, &mapper);
                continue;
            }
            // Path ID and class stay those of the replaced object, so references to it from other
            // objects still lead here; only tree and bytes come from the stored form.
            const int32_t classID = object->GetClassID();
            writer.AddType(classID, MakeTypeTree(*stored->second));
            writer.AddObject({pathID, classID, uint16_t(classID), -1,
                              WriteObjectData(*stored->second, kTransferFileIdentifiers, &mapper)});
        }
        WriteDiskFile(folder + levelFile, writer.Write());
        const PlayerDataFiles shared = BuildObjectFile(SerializedFileLayout(), sharedAssetsFile, {}, true);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this method returns
        // bool.
        EXPECT_EQ(shared.error, "");
        WriteDiskFile(folder + sharedAssetsFile, shared.files.at(sharedAssetsFile));
        // The scene is loaded by bare file names; the remaps lead these to the files in the test's
        // folder.
        PathRemapTable& remaps = GetPersistentManager()->GetPathRemapTable();
        remaps.SetPathRemap(levelFile, folder + levelFile);
        remaps.SetPathRemap(sharedAssetsFile, folder + sharedAssetsFile);
        // Not before the files are written, as the writer reads the live objects. Characters go
        // before the assets they refer to.
        for (Kolvi::GameObject* character : characters)
            DestroyGameObjectHierarchy(*character);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        // Reverse order destroys a controller before the clips it was built over.
        for (auto asset = assets.rbegin(); asset != assets.rend(); ++asset)
            Object::DestroySingle(*asset);

        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        scenes.CreateAndActivateEmptyScene();
        constexpr uint8_t kZeroGUID[16] = {};
        return scenes.LoadScene(kScenePath, levelFile, sharedAssetsFile, kZeroGUID, 0, kSceneLoadFirstScene) != nullptr;
    }

    // The idle and walk clips and the controller over them, in writing order.
    std::vector<Object*> Locomotion()
    {
        // Tests rely on this order and take the controller as element 2.
        AnimationClip& idle = CreatePathClip("Idle", kIdleRates);
        AnimationClip& walk = CreatePathClip("Walk", kWalkRates);
        return {&idle, &walk, &CreateLocomotion(idle, walk)};
    }

    // Declared before m_MachineClock, whose initializer uses it; members are initialized in
    // declaration order.
    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    TimeManager* m_Time = nullptr;
    bool m_OwnsQueue = false;
};

// A generic avatar over the character's three transforms.
inline Avatar& CreateCharacterAvatar(const char* name)
{
    // The caller has to get rid of the avatar, for example by listing it among the assets of
    // WriteAndLoadLevel.
    Avatar& avatar = *CreateObject<Avatar>(kMemAnimation);
    avatar.SetName(name);
    pelvaro::skeleton::Skeleton& skeleton = *pelvaro::skeleton::CreateSkeleton(3, 0, avatar.m_Allocator);
    const char* paths[] = {"", "Arm", "Arm/Hand"};
    for (int32_t i = 0; i < 3; ++i)
    {
        // Parents come out as -1, 0 and 1: a chain from root to arm to hand.
        skeleton.m_Node[i].m_ParentId = i - 1;
        skeleton.m_ID[i] = hierarchytest::PathID(paths[i]);
        // The root gets an ID like the others but no entry in the path table.
        if (i > 0)
            avatar.m_TOS.Insert(skeleton.m_ID[i], paths[i]);
    }
    // The two poses are separate allocations. Skeleton, poses and constant all come from the
    // avatar's own allocator.
    avatar.m_Avatar = pelvaro::animation::CreateAvatarConstant(
        &skeleton, pelvaro::skeleton::CreateSkeletonPose(skeleton, avatar.m_Allocator),
        pelvaro::skeleton::CreateSkeletonPose(skeleton, avatar.m_Allocator), nullptr, nullptr, -1,
        pelvaro::math::xform(), avatar.m_Allocator);
    return avatar;
}

} // namespace animatorscene
