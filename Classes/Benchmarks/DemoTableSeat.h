#pragma once
// Benchmarks only: the guest brought to a table of the paced demo room as the tables' goldens' runs
// bring it, frame by frame inside a child's run: connected on the first frame (both clocks stepping
// 1/60 s a frame, the generator seeded), seated once signed in, the table's scene loaded once the
// chair is the guest's and the table's art is in.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "Classes/PlayerRunRound.h"
#include "Classes/TableBundleTestSupport.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "ScriptAPI/Application.h"

class DemoTableSeat
{
public:
    struct Place
    {
        int32_t gameId = 0;
        int32_t table = 0;
        int32_t chair = 0;
        int32_t chairs = 180;
        uint32_t seed = 0;
    };

    // `entering` runs just before the table's scene is asked for.
    DemoTableSeat(Place place, int32_t roomPort, std::function<void()> entering = {})
        : m_Place(place), m_Port(roomPort), m_Entering(std::move(entering))
    {
    }

    // One frame of the way; false until the guest is signed in (the room pumped and paced from
    // then on). A failure to connect is written into the road's `failure`.
    bool Frame(uint64_t frame, std::string& failure)
    {
        if (frame == 1)
        {
            FixRoundClockAndGenerator(m_Place.seed);
            if (const std::string error = ConnectToDemoRoom(m_Place.gameId, m_Port, m_Place.chairs); !error.empty())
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
            room->SitDown(uint8_t(m_Place.table), uint8_t(m_Place.chair));
        }
        const sr::Ref<GameCore::LoadedBundleEntry> art =
            GameCore::BundleLoader::get_Instance().GetLoadedBundle(GameCore::BundlePaths::GetBundleName(m_Place.gameId, 0));
        if (!m_Entered && GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() == m_Place.chair && art && art->Bundle)
        {
            m_Entered = true;
            if (m_Entering)
                m_Entering();
            GameHall::GameSession::get_Instance()->set_Connection(room);
            KolviEngine::Application::LoadLevel(sr::Autorelease(sr::String::FromUtf8(std::to_string(m_Place.gameId))));
        }
        return true;
    }

private:
    Place m_Place;
    int32_t m_Port;
    std::function<void()> m_Entering;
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
