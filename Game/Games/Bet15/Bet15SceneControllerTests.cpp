// The scene controller's result show on the game clock at 60 frames a second, with the real sound
// bank, the real strip and recording pieces, markers and views: result → 1 s → the show (result
// effect, result music, pieces, strip) → 15 s → the strip's end effect → 4 s → pieces back.
#include "Game/Games/Bet15/Bet15SceneController.h"

#include <string>
#include <vector>

#include "Game/Core/Events/EventId.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15ScrollStrip.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15RecordingViews.h"
#include "Game/Games/Bet15/Testing/Bet15SoundSceneTest.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
// Stands in for both the pieces and the markers and writes their calls into one list, so the order
// between the two sets can be checked as well.
struct RecordingShowPieces final : Bet15::Bet15ResultPieceSet, Bet15::Bet15ResultMarkerSet
{
    RecordingShowPieces()
    {
        // Both bases bring their own set_Instance, so each call names its base; an unqualified
        // call would be ambiguous.
        Bet15ResultPieceSet::set_Instance(this);
        Bet15ResultMarkerSet::set_Instance(this);
    }
    ~RecordingShowPieces() override
    {
        Bet15ResultPieceSet::set_Instance(nullptr);
        Bet15ResultMarkerSet::set_Instance(nullptr);
    }
    // The arguments become part of the entry, such as "PlayPieces 11 3", so one string comparison
    // covers the call and its numbers.
    void PlayPieces(int32_t low, int32_t high) override { calls.push_back("PlayPieces " + std::to_string(low) + " " + std::to_string(high)); }
    void ResetPieces() override { calls.push_back("ResetPieces"); }
    void PrepareMarkers() override { calls.push_back("PrepareMarkers"); }
    void ResetMarkers() override { calls.push_back("ResetMarkers"); }
    std::vector<std::string> calls;
};

class Bet15SceneControllerTest : public Testing::Bet15SoundSceneTest
{
protected:
    Bet15SceneControllerTest()
    {
        // Installed before the scene exists, because adding the component wakes and enables it,
        // and enabling adds its listeners.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        KolviEngine::GameObject* table = NewObject("Table");
        // Created before the scene component, whose Awake looks for this sibling by name.
        NewObject(Scene::Bet15Scene::kBusyNoticePath, table);
        strip = NewObject("Strip", table)->AddComponent<Scene::Bet15ScrollStrip>();
        scene = NewObject("Scene", table)->AddComponent<Scene::Bet15Scene>();
        // OnResult copies this into countdown, where the show test expects 25.
        state.resultSeconds = 25;
    }
    ~Bet15SceneControllerTest() override
    {
        // Deactivating runs OnDisable, which removes the listeners; this has to happen while the
        // dispatcher is still installed.
        scene->get_gameObject()->SetActive(false);
        GameController::get_Instance()->Exit();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        // Comes after Exit, which still writes the feature flag and the phase into this instance.
        Bet15State::ReleaseInstance();
    }
    // Sends a result with one non-zero move and one non-zero slot, at different indexes and with
    // different values, so a mix-up of the two arrays would show. Post only queues the event; the
    // loop pumps until the queue is empty, so OnResult has run by the time this returns.
    void DeliverResult(uint8_t pieceNumbers)
    {
        Bet15ResultShow result{};
        result.pieceNumbers = pieceNumbers;
        result.resultMoves[5] = 4;
        result.resultSlots[0] = 7;
        bus->Post(sr::New<Bet15ResultShowEvent>(result));
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    // Empties the list while returning it, so each check sees only the calls made since the
    // previous one.
    std::vector<std::string> TakenPieceCalls() { return std::exchange(pieces.calls, {}); }

    GamePlatform::LogRecorder log;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    Bet15State& state = Bet15State::get_Instance();
    Testing::RecordingViews views;
    RecordingShowPieces pieces;
    sr::Ref<Scene::Bet15ScrollStrip> strip;
    sr::Ref<Scene::Bet15Scene> scene;
};

TEST_F(Bet15SceneControllerTest, TheWakeStartsTheTableAndTheFreeMusic)
{
    // The wake already happened in the fixture's constructor; the test only reads what it left
    // behind.
    EXPECT_EQ(Music(), Bank::kFreeMusic);
    EXPECT_EQ(log.CountContaining("Entering the game"), 1u);
    EXPECT_NE(scene->busyNotice, nullptr);
    scene->ShowBusyNotice();
    EXPECT_TRUE(scene->busyNotice->get_activeSelf());
    scene->HideBusyNotice();
    EXPECT_FALSE(scene->busyNotice->get_activeSelf());
}

TEST_F(Bet15SceneControllerTest, TheResultRunsTheShowFrameExactAndPutsThePiecesBack)
{
    DeliverResult(0x3B);
    EXPECT_EQ(scene->resultLow, 11);
    EXPECT_EQ(scene->resultHigh, 3);
    EXPECT_EQ(state.phase, 2);
    EXPECT_EQ(state.countdown, 25);
    EXPECT_EQ(state.resultMoves[5], 4);
    EXPECT_EQ(state.resultSlots[0], 7);
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"DisableBetting", "SlideToFree"}));
    // The markers are readied while the event is handled, before the one-second delay has begun to
    // pass.
    EXPECT_EQ(TakenPieceCalls(), std::vector<std::string>{"PrepareMarkers"});

    // 59 frames are just short of the second. The next two cross it, which leaves one frame of
    // room for rounding in the summed frame times.
    RunFrames(59);
    EXPECT_EQ(TakenPieceCalls(), std::vector<std::string>{}) << "not before a second";
    RunFrames(2);
    EXPECT_EQ(TakenPieceCalls(), std::vector<std::string>{"PlayPieces 11 3"});
    EXPECT_EQ(Effects(), std::vector<std::string>{Bank::kResultLoop});
    EXPECT_EQ(Music(), Bank::kResultMusic);
    EXPECT_NEAR(strip->target.x, -7200.0f, 1e-3f) << "the strip started";

    // The strip started on frame 60 or 61, so after these 898 frames it has moved for at most 899
    // of its 900.
    RunFrames(15 * 60 - 2);
    EXPECT_EQ(Effects(), std::vector<std::string>{}) << "the strip still moving";
    // The strip ends within the next three frames; the pieces go back 4 s (240 frames) after it.
    int endFrames = 0;
    std::vector<std::string> ended;
    // Steps frame by frame to find the exact frame of the end sound, because the start was known
    // only to within a frame. The limit of three keeps a missing sound from looping forever.
    while (ended.empty() && endFrames < 3)
    {
        RunFrames(1);
        ++endFrames;
        ended = Effects();
    }
    EXPECT_EQ(ended, std::vector<std::string>{Bank::kStripEnd});
    // Counted from the frame just found: nothing may happen through frame 239, and frame 240 has
    // to bring both resets.
    RunFrames(4 * 60 - 1);
    EXPECT_EQ(TakenPieceCalls(), std::vector<std::string>{});
    RunFrames(1);
    EXPECT_EQ(TakenPieceCalls(), (std::vector<std::string>{"ResetPieces", "ResetMarkers"}));
    EXPECT_FLOAT_EQ(strip->get_transform()->get_localPosition().x, 0.0f);
}

TEST_F(Bet15SceneControllerTest, TheSettingsButtonsGoToTheSettingsPanel)
{
    scene->MusicOff();
    scene->EffectsOn();
    EXPECT_EQ(views.Names(), (std::vector<std::string>{"MusicOff", "EffectsOn"}));
}
TEST_F(Bet15SceneControllerTest, BackInTheFreePhaseAsksTheHallToLeaveAndDuringARoundOnlyShowsTheNotice)
{
    int leaves = 0;
    const sr::Ref<GameCore::EventCallback> count =
        GameCore::EventCallback::FromLambda([&leaves](sr::Ref<GameCore::GameEvent>) { ++leaves; });
    // Counts leave events at the dispatcher, where the hall would receive them.
    bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), count.Get());
    struct Case
    {
        int32_t phase;
        int leaves;
        bool notice;
    };
    // Each case gives the phase, the expected number of leave events and whether the notice shows:
    // phase 0 leaves once without a notice, phases 1 and 2 show it and post nothing.
    for (const Case& c : {Case{0, 1, false}, Case{1, 0, true}, Case{2, 0, true}})
    {
        // The notice and the counter are put back first, so one case cannot pass on what the
        // previous one left.
        scene->HideBusyNotice();
        leaves = 0;
        state.phase = c.phase;
        scene->OnBackPressed();
        // The leave event is only queued by the button, so the queue is drained before the count
        // is read.
        while (bus->QueuedCount() > 0)
            bus->Update();
        EXPECT_EQ(leaves, c.leaves) << "phase " << c.phase;
        EXPECT_EQ(scene->busyNotice->get_activeSelf(), c.notice) << "phase " << c.phase;
    }
}

TEST_F(Bet15SceneControllerTest, LeavingTheTableClearsTheFeatureFlagAndThePhase)
{
    // Both values start away from their cleared state, so the checks below can tell that Exit
    // changed them.
    state.featureFlag = true;
    state.phase = 1;
    // The hall's room clean-up runs the controller's exit once the leave is confirmed.
    GameController::get_Instance()->Exit();
    EXPECT_FALSE(state.featureFlag);
    EXPECT_EQ(state.phase, 0);
}
} // namespace
} // namespace Bet15
