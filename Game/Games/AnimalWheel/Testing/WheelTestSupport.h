#pragma once
// Test support of the wheel table without a room: the recording views, the engine's frame calls at
// 60 frames a second, fresh stores before and after each test, the controller's status and scene
// through its room hook, and frames that run the main thread's queue and then the round flow.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/Testing/RecordingWheelViews.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace AnimalWheel::Testing
{
constexpr float kFrameSeconds = 1.0f / 60.0f;

inline void ReleaseWheelStores()
{
    WheelGameData::Release();
    BetBook::Release();
    WheelRoundStatus::ReleaseInstance();
}

// The bytes of a record.
template<class Record>
std::vector<uint8_t> Bytes(const Record& record)
{
    const auto image = GamePlatform::MessageSerializer::RecordImage(record);
    return {image.begin(), image.end()};
}

// A bet scene of the given seconds left with the table defaults' times.
inline WheelTableInfo BetScene(int32_t secondsLeft)
{
    WheelTableInfo scene{};
    scene.showSeconds = 5;
    scene.betSeconds = 20;
    scene.settleSeconds = 5;
    scene.secondsLeft = secondsLeft;
    scene.areaLimit = 1000;
    scene.exchangeRate = 10;
    for (size_t slot = 0; slot < kSlotCount; ++slot)
    {
        scene.animalOrder[slot] = uint8_t(slot % 4 + 1);
        scene.colourOrder[slot] = uint8_t(slot % 3 + 1);
    }
    return scene;
}

inline WheelRoundResult RoundResult(uint8_t kind, uint8_t spinCount)
{
    WheelRoundResult result{};
    result.kind = kind;
    result.spinCount = spinCount;
    for (size_t spin = 0; spin < kSpinSlots; ++spin)
    {
        result.ringSlots[spin] = uint8_t(spin + 1);
        result.pointerSlots[spin] = uint8_t(2 * spin + 3);
    }
    return result;
}

// A next-round layout with the bet scene's orders, the pointer at slot 0.
inline WheelRoundLayout RoundLayout()
{
    const WheelTableInfo scene = BetScene(20);
    WheelRoundLayout layout{};
    std::memcpy(layout.animalOrder, scene.animalOrder, kSlotCount);
    std::memcpy(layout.colourOrder, scene.colourOrder, kSlotCount);
    return layout;
}

// A round of the flow from betting for `frames` frames: the server's result and layout arrive
// as the phases ask for them (the layout with the next-round notice); `afterFrame` runs after each
// step of the flow (the engine's frame, or nothing). Whether the round came back to betting.
template<class AfterFrame>
bool PlayRound(RoundFlow& flow, int frames, const WheelRoundResult& result, const WheelRoundLayout& layout,
               AfterFrame&& afterFrame)
{
    HandOver(flow, BetState::Instance(), 20.0f);
    for (int frame = 0; frame < frames; ++frame)
    {
        const WheelState* current = flow.GetMachine()->GetCurrentState();
        WheelGameData& data = WheelGameData::Instance();
        if (current == &WaitResultState::Instance() && !data.HasResult() && !flow.IsResultTaken())
            data.EnqueueResult(result);
        if (current == &WaitSettleState::Instance() && !data.HasLayout())
        {
            data.EnqueueLayout(layout);
            WheelRoundStatus::Instance().nextRound = true;
        }
        flow.Update();
        afterFrame();
    }
    return flow.GetMachine()->GetCurrentState() == &BetState::Instance();
}

class WheelTest : public ::testing::Test
{
protected:
    WheelTest()
    {
        InstallFrameCalls(kFrameSeconds);
        ReleaseWheelStores();
        DrainMainThreadQueue();
        game = GameController::get_Instance();
        flow.Awake();
    }
    ~WheelTest() override
    {
        flow.OnDestroy();
        game->Exit();
        ReleaseWheelStores();
        DrainMainThreadQueue();
    }

    static void DrainMainThreadQueue()
    {
        for (int i = 0; i < 64; ++i)
            GamePlatform::MainThreadDispatcher::Shared().Pump();
    }

    void SendStatus(uint8_t status)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GameCore::GameBase::kGameMainId, GameCore::GameBase::kStatusSubId, 0, 0, status));
    }
    template<class Record>
    void SendScene(uint8_t status, const Record& scene)
    {
        SendStatus(status);
        game->OnFrameMessage(GamePlatform::NetMessage(GameCore::GameBase::kGameMainId, GameCore::GameBase::kSceneSubId, 0, 0, scene));
    }
    template<class Record>
    static void Receive(int32_t subId, const Record& record)
    {
        GameController::OnMessage(Bytes(record), subId);
    }

    // One frame: the main thread's queue, then the round.
    void RunFrame()
    {
        ++views.frame;
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        flow.Update();
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    WheelState* Current() const { return flow.GetMachine()->GetCurrentState(); }
    float CurrentDuration() const { return static_cast<WheelPhase*>(Current())->GetDuration(); }

    GamePlatform::LogRecorder log;
    RecordingWheelViews views;
    RoundFlow flow;
    sr::Ref<GameController> game;
};
} // namespace AnimalWheel::Testing
