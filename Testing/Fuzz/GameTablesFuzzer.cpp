// Every game's table as the game server drives it: the input picks a game and the player's
// chair, enters its controller on a room without a link, with the table's round logic and the
// views' stand-ins where the game has them, then hands it a run of messages through the room
// connection's entries; after each the event bus, the main thread's queue and the round run one
// frame. The stores start fresh for every input.
//
// The first byte: the game (its low seven bits modulo eleven) and, from its high bit, whether the player
// sits on chair 2 or has no chair yet (255). A message: a kind byte (0 the table's status, 1 its
// scene, 2 a game message, 3 a bank message), the sub id, a two-byte little-endian payload length
// (cut to what the input holds), then the payload.
#include <cstdio>
#include <string_view>

#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/Testing/RecordingWheelViews.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15RecordingViews.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/Fuzz/QuietGameLogs.h"

namespace
{
constexpr size_t kGameCount = 11;
constexpr uint8_t kSeatedChair = 2;

template<class Controller>
sr::Ref<GameCore::GameBase> SharedInstance()
{
    if constexpr (requires { Controller::get_Instance(); })
        return sr::Ref<GameCore::GameBase>(Controller::get_Instance().Get());
    else
        return sr::Ref<GameCore::GameBase>(Controller::Instance().Get());
}

sr::Ref<GameCore::GameBase> EnterGame(size_t game)
{
    using Make = sr::Ref<GameCore::GameBase> (*)();
    static constexpr Make kGames[kGameCount] = {
        &SharedInstance<Fishing::GameController>,     &SharedInstance<Fishing::SecondGameController>,
        &SharedInstance<FishingThird::GameController>, &SharedInstance<Baccarat::GameController>,
        &SharedInstance<Landlord::GameController>,     &SharedInstance<GemBoard::GameController>,
        &SharedInstance<SlotMachine::GameController>,  &SharedInstance<Roulette::GameController>,
        &SharedInstance<Bet15::GameController>,        &SharedInstance<BankerAreas::GameController>,
        &SharedInstance<AnimalWheel::GameController>,
    };
    return kGames[game]();
}

void ResetStores()
{
    GameCore::UserList::get_Instance()->Clear();
    GameCore::RoomList::get_Instance()->Clear();
    GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    AnimalWheel::WheelGameData::Release();
    AnimalWheel::BetBook::Release();
    AnimalWheel::WheelRoundStatus::ReleaseInstance();
    Bet15::Bet15State::ReleaseInstance();
    SlotMachine::SlotData::ResetRound();
}

// The table's round logic with its views' stand-ins, for the games that have them, while it lives.
class RoundLogic
{
public:
    explicit RoundLogic(size_t game) : m_Wheel(game == 10), m_Bet15(game == 8)
    {
        if (m_Wheel)
            m_Flow.Awake();
        if (m_Bet15)
        {
            m_Logic->Awake();
            m_Logic->OnEnable();
            m_Presenter->OnEnable();
        }
    }
    ~RoundLogic()
    {
        if (m_Bet15)
        {
            m_Presenter->OnDisable();
            m_Logic->OnDisable();
            m_Logic->OnDestroy();
        }
        if (m_Wheel)
            m_Flow.OnDestroy();
    }
    RoundLogic(const RoundLogic&) = delete;
    RoundLogic& operator=(const RoundLogic&) = delete;

    void RunFrame()
    {
        ++m_WheelViews.frame;
        if (m_Wheel)
            m_Flow.Update();
    }

private:
    bool m_Wheel;
    bool m_Bet15;
    AnimalWheel::Testing::RecordingWheelViews m_WheelViews;
    AnimalWheel::RoundFlow m_Flow;
    Bet15::Testing::RecordingViews m_Bet15Views;
    sr::Ref<Bet15::Bet15RoundLogic> m_Logic = sr::New<Bet15::Bet15RoundLogic>();
    sr::Ref<Bet15::Bet15TablePresenter> m_Presenter = sr::New<Bet15::Bet15TablePresenter>();
};

void RunFrame(GameCore::EventDispatcher& bus, RoundLogic& round)
{
    while (bus.QueuedCount() > 0)
        bus.Update();
    GamePlatform::MainThreadDispatcher::Shared().Pump();
    round.RunFrame();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GameCore::EventDispatcher* const bus = [] {
        EnsureEngineInternalCalls();
        AnimalWheel::Testing::InstallFrameCalls(1.0f / 30.0f);
        QuietGameLogs();
        sr::Ref<GameCore::EventDispatcher> made = sr::New<GameCore::EventDispatcher>();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(made);
        return made.Detach();
    }();
    if (size == 0)
        return 0;
    sr::PoolScope pool;
    ResetStores();
    const size_t gameIndex = (data[0] & 0x7F) % kGameCount;
    GameTables::Testing::SeatInRoomWithoutLink(4242, data[0] & 0x80 ? uint8_t(GameCore::kNoChair) : kSeatedChair);
    const sr::Ref<GameCore::GameBase> game = EnterGame(gameIndex);
    {
        RoundLogic round(gameIndex);
        try
        {
            game->Enter();
        }
        catch (const sr::ManagedException&)
        {
        }
        size_t at = 1;
        while (size - at >= 4)
        {
            const uint8_t kind = data[at] % 4;
            const int32_t subId = data[at + 1];
            const size_t length = std::min<size_t>(size_t(data[at + 2]) | size_t(data[at + 3]) << 8, size - at - 4);
            at += 4;
            const std::vector<uint8_t> payload(data + at, data + at + length);
            at += length;
            try
            {
                if (kind == 0)
                    game->OnFrameMessage(GamePlatform::NetMessage(
                        GamePlatform::MessageHeader{0, GameCore::GameBase::kGameMainId, GameCore::GameBase::kStatusSubId, 0, 0}, payload));
                else if (kind == 1)
                    game->OnFrameMessage(GamePlatform::NetMessage(
                        GamePlatform::MessageHeader{0, GameCore::GameBase::kGameMainId, GameCore::GameBase::kSceneSubId, 0, 0}, payload));
                else
                    game->OnNetMessage(GamePlatform::NetMessage(
                        GamePlatform::MessageHeader{0, kind == 2 ? GameCore::GameBase::kGameMainId : GameCore::GameBase::kBankMainId, subId, 0, 0},
                        payload));
                RunFrame(*bus, round);
            }
            catch (const sr::ManagedException&)
            {
                // A listener's script exception ends the frame, not the table.
            }
        }
        game->Exit();
        RunFrame(*bus, round);
    }
    GameHall::GameSession::get_Instance()->set_Connection(nullptr);
    ResetStores();
    bus->ClearQueue();
    return 0;
}
