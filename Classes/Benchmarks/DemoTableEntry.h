#pragma once
// Benchmarks only: a table reached as its goldens' run reaches it. On the first frame both clocks
// step 1/60 s a frame and the generator is seeded, and the guest logs in to the paced demo room;
// every frame pumps the hall's clients and sends the demo its clock; once logged in the guest sits
// at table 0 chair 0, and once seated with the game's bundle loaded the table's scene is entered.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Classes/PlayerRunRound.h"
#include "Classes/TableBundleTestSupport.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "ScriptAPI/Application.h"

class DemoTableEntry
{
public:
    // Why the road failed ("" while it goes on).
    std::string failure;

    static constexpr uint32_t kSeed = 20260105;
    static constexpr int32_t kTable = 0, kChair = 0;

    // `seated` runs just before the table's scene is entered (none: nothing).
    DemoTableEntry(int32_t gameId, int32_t roomPort, int32_t chairs, void (*seated)() = nullptr)
        : m_GameId(gameId), m_Port(roomPort), m_Chairs(chairs), m_Seated(seated)
    {
    }

    // False until the room has logged the guest in.
    bool Enter(uint64_t frame)
    {
        if (frame == 1)
        {
            FixRoundClockAndGenerator(kSeed);
            if (const std::string error = ConnectToDemoRoom(m_GameId, m_Port, m_Chairs); !error.empty())
                failure = error;
        }
        GameHall::PumpHallClients();
        const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
        if (!room->get_IsLoggedIn())
            return false;
        GamePlatform::SendDemoPace(*room, int64_t(frame));
        if (!m_SatDown)
        {
            m_SatDown = true;
            room->SitDown(uint8_t(kTable), uint8_t(kChair));
        }
        const sr::Ref<GameCore::LoadedBundleEntry> art =
            GameCore::BundleLoader::get_Instance().GetLoadedBundle(GameCore::BundlePaths::GetBundleName(m_GameId, 0));
        if (!m_Entered && GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() == kChair && art && art->Bundle)
        {
            m_Entered = true;
            if (m_Seated)
                m_Seated();
            GameHall::GameSession::get_Instance()->set_Connection(room);
            KolviEngine::Application::LoadLevel(sr::Autorelease(sr::String::FromUtf8(std::to_string(m_GameId))));
        }
        return true;
    }

private:
    int32_t m_GameId, m_Port, m_Chairs;
    void (*m_Seated)();
    bool m_SatDown = false, m_Entered = false;
};

// True (the run ends) when the road failed, said on the row's line.
inline bool RoadFailed(const char* row, const std::string& failure)
{
    if (failure.empty())
        return false;
    std::fprintf(stderr, "%s: %s\n", row, failure.c_str());
    return true;
}
