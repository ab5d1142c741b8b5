// The phase path director in the running engine: the scene events pick their paths, a path asked
// for again restarts, only one path plays at a time, and a path the scene lacks is one line.
#include <gtest/gtest.h>

#include "Game/Core/Common/AnimationPath.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratPathDirector.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Baccarat
{
namespace
{
// Gives a director five real path animators and records their starts and stops in order, so a test
// can check the sequence as well as the final state.
class BaccaratPathDirectorTest : public GameCore::EffectTest
{
protected:
    BaccaratPathDirectorTest()
    {
        // The dispatcher is installed before the director exists, because the director adds its
        // listeners when it starts.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        KolviEngine::GameObject* directorObject = NewObject("Paths");
        // Each path as the scene has it: two points on its object and a target it moves.
        for (int32_t path = 0; path < 5; ++path)
        {
            KolviEngine::GameObject* pathObject = Child(directorObject, "Path");
            const sr::Ref<GameCore::AnimationPath> route = Add<GameCore::AnimationPath>(pathObject);
            for (int32_t point = 0; point < 2; ++point)
                route->AddPoint()->get_transform()->set_position(KolviEngine::Vector3(float(point), 0, 0));
            // The route is rebuilt once both of its points, at x 0 and x 1, are in place.
            route->Rebuild();
            const sr::Ref<GameCore::PathAnimator> animator = Add<GameCore::PathAnimator>(pathObject);
            // Without this an animator could start by itself and add events that the director did
            // not cause.
            animator->playOnStart = false;
            animator->target = NewObject("Marker")->get_transform();
            animator->add_PathStarted(GameCore::SimpleCallback::FromLambda([this, path] { events.push_back("start " + std::to_string(path)); }));
            animator->add_PathStopped(GameCore::SimpleCallback::FromLambda([this, path] { events.push_back("stop " + std::to_string(path)); }));
            animators.push_back(animator.Get());
        }
        director = Add<BaccaratPathDirector>(directorObject);
        for (GameCore::PathAnimator* animator : animators)
            director->Paths->Add(sr::Ref<GameCore::PathAnimator>(animator));
        // The frame lets the director start and register itself; anything recorded up to then is
        // dropped.
        RunFrames(1);
        events.clear();
    }
    // The dispatcher belongs to this fixture, so the global entry must not outlive it.
    ~BaccaratPathDirectorTest() override { GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr); }
    // Posting queues the event and the dispatch hands out one, so the handlers have run when this
    // returns.
    void Deliver(sr::Ref<GameCore::GameEvent> event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }

    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    std::vector<GameCore::PathAnimator*> animators;
    sr::Ref<BaccaratPathDirector> director;
    std::vector<std::string> events;
};

// Scenes 23, 20, 21 and 22 ask for paths 3, 0, 1 and 1. The last request repeats the running path,
// which shows as "stop 1" and then "start 1".
TEST_F(BaccaratPathDirectorTest, EachSceneStartsItsPathAndTheLastTwoScenesRestartTheDealingPath)
{
    EXPECT_EQ(BaccaratPathDirector::Current(), director.Get());
    Deliver(sr::New<BaccaratScene23Event>(BaccaratScene23{}));
    Deliver(sr::New<BaccaratScene20Event>(BaccaratScene20{}));
    Deliver(sr::New<BaccaratScene21Event>(BaccaratScene21{}));
    Deliver(sr::New<BaccaratScene22Event>(BaccaratScene22{}));
    EXPECT_EQ(events, (std::vector<std::string>{"start 3", "stop 3", "start 0", "stop 0", "start 1", "stop 1", "start 1"}));
    EXPECT_EQ(director->CurrentPath.Get(), animators[1]);
    for (size_t path = 0; path < animators.size(); ++path)
        EXPECT_EQ(animators[path]->get_IsPlaying(), path == 1) << path;
}

TEST_F(BaccaratPathDirectorTest, APathTheSceneLacksStopsTheCurrentOneAndPlaysNothing)
{
    // Path 4 is the last of the five and plays; 7 lies past the end, so path 4 stops and nothing
    // follows.
    BaccaratPathDirector::PlayPhasePath(BaccaratPathDirector::kWinningPath);
    director->PlayPath(7);
    EXPECT_EQ(events, (std::vector<std::string>{"start 4", "stop 4"}));
    EXPECT_EQ(director->CurrentPath, nullptr);
    // Immediate destruction runs OnDestroy within the call, so the current director is gone on the
    // next line. The animators still exist, yet path 0 stays still because no director passes the
    // request on.
    KolviEngine::Object::DestroyImmediate(director.Get());
    EXPECT_EQ(BaccaratPathDirector::Current(), nullptr);
    BaccaratPathDirector::PlayPhasePath(0);
    EXPECT_FALSE(animators[0]->get_IsPlaying());
}
} // namespace
} // namespace Baccarat
