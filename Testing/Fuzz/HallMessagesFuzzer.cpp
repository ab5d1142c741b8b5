// The hall's and the room's wire records through their handlers: the input is a run of messages
// as the hall server, the room server and the direct room server send them, each handed to its
// client's handlers (a game attached to the room client takes the game's messages), the event bus
// delivering what they post after each one. The stores start empty for every input.
//
// The first byte picks the game attached to the room client (0 the game base, 1 and 2 the two
// fishing tables). A message: a byte naming the client (0 hall, 1 room, 2 direct room), main, sub and param bytes,
// a two-byte little-endian payload length (cut to what the input holds), then the payload.
#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Hall/Protocol/DirectRoomClient.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/Fuzz/QuietGameLogs.h"

namespace
{
void ResetStores()
{
    GameCore::UserList::get_Instance()->Clear();
    GameCore::RoomList::get_Instance()->Clear();
    GameCore::TableStates::get_Instance()->Clear();
    GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    GameCore::CurrentUser::get_Instance()->set_CurrentRoom(nullptr);
}

void Deliver(GameCore::EventDispatcher& bus)
{
    while (bus.QueuedCount() > 0)
        bus.Update();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GameCore::EventDispatcher* const bus = [] {
        EnsureEngineInternalCalls();
        QuietGameLogs();
        sr::Ref<GameCore::EventDispatcher> made = sr::New<GameCore::EventDispatcher>();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(made);
        GameHall::HallClient::SetDeviceIdSource([] { return std::u16string(u"device-fuzz"); });
        return made.Detach();
    }();
    sr::PoolScope pool;
    ResetStores();
    const sr::Ref<GameHall::HallClient> hall = GameHall::HallClient::get_Instance();
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    const sr::Ref<GameHall::DirectRoomClient> direct = GameHall::DirectRoomClient::get_Instance();
    const uint8_t gameKind = size > 0 ? data[0] % 3 : 0;
    const sr::Ref<GameCore::GameBase> game =
        gameKind == 1   ? sr::Ref<GameCore::GameBase>(GameCore::GameBase::Create<Fishing::GameController>())
        : gameKind == 2 ? sr::Ref<GameCore::GameBase>(GameCore::GameBase::Create<Fishing::SecondGameController>())
                        : GameCore::GameBase::Create<GameCore::GameBase>();
    room->AttachGame(game.Get());

    size_t at = size > 0 ? 1 : 0;
    while (size - at >= 6)
    {
        const uint8_t client = data[at] % 3;
        const GamePlatform::MessageHeader header{0, data[at + 1], data[at + 2], data[at + 3], 0};
        const size_t length = std::min<size_t>(size_t(data[at + 4]) | size_t(data[at + 5]) << 8, size - at - 6);
        at += 6;
        const GamePlatform::NetMessage message(header, std::vector<uint8_t>(data + at, data + at + length));
        at += length;
        try
        {
            if (client == 0)
                hall->Dispatch(message);
            else if (client == 1)
                room->Dispatch(message);
            else
                direct->Dispatch(message);
            Deliver(*bus);
        }
        catch (const sr::ManagedException&)
        {
            // A handler's script exception ends the frame, not the player.
        }
    }
    room->DetachGame();
    GameHall::DirectRoomClient::DisposeInstance();
    GameHall::RoomClient::DisposeInstance();
    GameHall::HallClient::DestroyInstance();
    ResetStores();
    Deliver(*bus);
    return 0;
}
