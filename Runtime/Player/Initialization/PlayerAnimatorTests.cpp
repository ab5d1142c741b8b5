// A stored animated character in the running player: the level holds its clips, controller and
// animator, a script behaviour sets the controller's "Speed" through the script API, and the
// player loop animates the hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "Content/Demo/DemoScriptAssets.h"
#include "Runtime/Animator/LocomotionTestSupport.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace
{
using namespace animatorscene;

constexpr const char* kCharacterName = "Character";
// The behaviour's atFrame, the frame handed to LocomotionBlend and the end of the second test's
// loop all come from this one number, so they move together.
constexpr int32_t kSpeedFrame = 30;

// The live objects of the level being written, set by their configure steps, which run in the
// order of the description (objects before game objects).
struct LocomotionLevel
{
    // Null until the matching configure step has run. The controller's step dereferences both
    // clips, so they must stay ahead of it in levelObjects.
    AnimationClip* idle = nullptr;
    AnimationClip* walk = nullptr;
    AnimatorController* controller = nullptr;
    // Filled by name as the game objects are configured, so that children can find their parents.
    std::map<std::string, Kolvi::GameObject*> gameObjects;
};

// The game object with its components after it, under the parent named (none for "").
void AddLevelGameObject(PlayerDataDescription& description, const std::shared_ptr<LocomotionLevel>& level,
                        int64_t localIdentifier, const char* name, const char* parent,
                        std::vector<std::string> components, std::function<void(Kolvi::GameObject&)> configure)
{
    // A reference into the vector, good only until the next emplace_back, so the entry is filled
    // here and not kept.
    PlayerDataGameObject& gameObject = description.levelGameObjects.emplace_back();
    gameObject.localIdentifier = localIdentifier;
    gameObject.name = name;
    gameObject.componentClassNames = std::move(components);
    // The step runs after this call has returned, so it holds its own copies of both names and a
    // share of the level instead of pointers into the caller.
    gameObject.configure = [level, name = std::string(name), parent = std::string(parent),
                            configure](Kolvi::GameObject& object) {
        // Entered under its own name before the parent is looked up. at() throws for a name not
        // entered yet, so a parent must be added to the description before its children:
        // Character, then Arm, then Hand.
        level->gameObjects[name] = &object;
        if (!parent.empty())
            object.QueryTransform()->SetParent(level->gameObjects.at(parent)->QueryTransform(), kLocalPositionStays);
        if (configure)
            configure(object);
    };
}

// The first level: the idle and walk clips, the controller over them with a float "Speed" that
// starts the walk above 0.5, and the character (an animator without an avatar and the demo's
// parameter behaviour, which sets Speed 1 in the speed frame) over "Arm" and "Arm/Hand", in the
// update mode given.
PlayerDataDescription LocomotionPlayerData(int32_t updateMode = Animator::kUpdateNormal)
{
    PlayerDataDescription description = MinimalPlayerData();
    // Shared because the configure steps outlive this function; the record goes when the last of
    // them does.
    auto level = std::make_shared<LocomotionLevel>();
    description.levelObjects.push_back({"AnimationClip", 1, [level](Object& object) {
                                            level->idle = &static_cast<AnimationClip&>(object);
                                            WritePathClip(*level->idle, "Idle", kIdleRates);
                                        }});
    description.levelObjects.push_back({"AnimationClip", 2, [level](Object& object) {
                                            level->walk = &static_cast<AnimationClip&>(object);
                                            WritePathClip(*level->walk, "Walk", kWalkRates);
                                        }});
    // Third in the list because WriteLocomotion takes both clips by reference, and the two steps
    // above must have set them by then.
    description.levelObjects.push_back({"AnimatorController", 3, [level](Object& object) {
                                            level->controller = &static_cast<AnimatorController&>(object);
                                            WriteLocomotion(*level->controller, *level->idle, *level->walk,
                                                            pelvaro::kFloatType, 0.5f);
                                        }});
    const DemoScriptHandle script =
        AddDemoScriptAsset(description, 4, KolviDemo::DemoAnimatorParameter::Class());
    // The identifiers leave as many numbers free as the object has components: 5 with three
    // components is followed by 9, and 9 with one by 11.
    AddLevelGameObject(description, level, 5, kCharacterName, "", {"Transform", "Animator", UserBehaviour::kClassName},
                       [level, script, updateMode](Kolvi::GameObject& object) {
                           Animator& animator = *object.QueryComponent<Animator>();
                           animator.SetControllerReference(PPtr<RuntimeAnimatorController>(level->controller));
                           animator.SetUpdateMode(updateMode);
                           auto* behaviour = object.QueryComponent<UserBehaviour>();
                           // The script has to be set first: the instance fetched next is cast to
                           // this script's class without a check.
                           behaviour->SetScript(PPtr<UserScript>(*script));
                           auto& setter = *static_cast<KolviDemo::DemoAnimatorParameter*>(behaviour->GetInstance());
                           setter.parameterName = sr::String::FromUtf8("Speed");
                           // 1 lies above the controller's threshold of 0.5, so setting it starts
                           // the walk.
                           setter.value = 1;
                           setter.atFrame = kSpeedFrame;
                       });
    AddLevelGameObject(description, level, 9, "Arm", kCharacterName, {"Transform"}, nullptr);
    AddLevelGameObject(description, level, 11, "Hand", "Arm", {"Transform"}, nullptr);
    return description;
}

// Null when the level brought no object of that name or the object has no animator; both tests
// assert on it before they dereference it.
Animator* LoadedCharacterAnimator()
{
    Kolvi::GameObject* character = FindLiveGameObject(kCharacterName);
    return character ? character->QueryComponent<Animator>() : nullptr;
}

TEST_F(PlayerScriptTest, AScriptSetsSpeedAndTheStoredCharacterBlendsIntoItsWalk)
{
    LogCapture log;
    StartPlayer(LocomotionPlayerData());
    ASSERT_TRUE(IsRuntimeInitialized());
    Animator* loaded = LoadedCharacterAnimator();
    ASSERT_NE(loaded, nullptr) << "the level loads with its animator";
    Animator& animator = *loaded;
    // A fatal assertion inside a helper only leaves the helper, so the wrapper is what stops the
    // test here.
    ASSERT_NO_FATAL_FAILURE(ExpectLoadedCharacter(animator));
    const Transform& root = *animator.GetGameObject().QueryTransform();
    auto* behaviour = animator.GetGameObject().QueryComponent<UserBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    // Compared before the cast below, which is unchecked and would misread an instance of another
    // class.
    ASSERT_EQ(behaviour->GetScriptClass(), &KolviDemo::DemoAnimatorParameter::Class());
    const auto& setter = *static_cast<KolviDemo::DemoAnimatorParameter*>(behaviour->GetInstance());

    // Moved on once per frame next to the player, from frame 1, so that expectation and animator
    // stay in step.
    LocomotionBlend blend(kSpeedFrame);
    for (int32_t frame = 1; frame <= 120; ++frame)
    {
        RunFrames(1);
        // Ties the loop's counter to the behaviour's own; the speed frame means the same to both
        // only while they agree.
        ASSERT_EQ(setter.frames, frame) << "the behaviour updates once a frame";
        ASSERT_NE(animator.GetGraph(), nullptr);
        blend.AdvanceAndCheck(frame, animator);
    }
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0, 0, 0)) << "the root is not animated";
    ExpectNoScriptTrouble(log);
}

// The player loop's fixed steps, not its frames, advance an animator that animates physics.
TEST_F(PlayerScriptTest, AStoredCharacterThatAnimatesPhysicsAdvancesInTheFixedSteps)
{
    // Made before the player starts, so that messages from loading are captured too.
    LogCapture log;
    StartPlayer(LocomotionPlayerData(Animator::kUpdateAnimatePhysics));
    ASSERT_TRUE(IsRuntimeInitialized());
    Animator* loaded = LoadedCharacterAnimator();
    ASSERT_NE(loaded, nullptr);
    Animator& animator = *loaded;
    EXPECT_EQ(animator.GetUpdateMode(), Animator::kUpdateAnimatePhysics);
    const double fixedStep = GetTimeManager().GetFixedDeltaTime();
    // With a step of 0.02, for example, 60 frames of 1/60 span one second but hold only 50 steps,
    // so some frames must pass without one.
    ASSERT_GT(fixedStep, 1.0 / 60) << "a fixed step longer than a frame skips some frames";
    int32_t framesWithoutStep = 0;
    double previousTime = 0;
    // Ends at frame 29, one before the behaviour sets Speed, so the walk has not begun in any
    // frame checked.
    for (int32_t frame = 1; frame < kSpeedFrame; ++frame)
    {
        RunFrames(1);
        ASSERT_NE(animator.GetGraph(), nullptr);
        const double time = animator.GetGraph()->m_FrameData.m_Time;
        const double steps = time / fixedStep;
        // The quotient of two doubles need not be exactly whole, so it is held against its nearest
        // integer; a graph at 2.5 steps would be off by 0.5 and fail.
        EXPECT_NEAR(steps, std::round(steps), 1e-4) << "frame " << frame << ": whole fixed steps only";
        // Exact equality is meant, as a frame without a step does not touch the time. Starting
        // from 0 also counts such frames before the first step.
        if (time == previousTime)
            ++framesWithoutStep;
        previousTime = time;
        ExpectBlend(animator, float(time), 0, 0, "frame " + std::to_string(frame));
    }
    EXPECT_GT(framesWithoutStep, 0) << "frames without a fixed step leave the graph's time";
    // A graph that never moved would pass the check above with zero steps in each frame; this
    // rules that out.
    EXPECT_GT(previousTime, 0.0);
    ExpectNoScriptTrouble(log);
}
} // namespace
