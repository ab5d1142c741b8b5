// The road to the banker table in the real player on the hall's own bundle against the demo's
// servers (test_peer.py's demo, the table's demo round paced by the road's clock) and a content
// server offering the hall's content: a finger from the guest's login through the carousel, the
// room and its tables to chair 0 of table 0, beside the demo's other player on chair 1, who holds
// the bank. In the betting phase the finger picks chip 3 and taps area 1, then chip 0 and area 3,
// each bet's answer shown on its area. On a variant of the demo round with bad input (cards
// that are none, a rank code below the ranks, a bet answer for no area and no chip, an amount
// notice for a chair beyond the table) the table logs one line for each and plays the round on
// to its settlement, turning the fifth cards with the voices of their ranks (none for the bad
// code). The screens are read on this side, the wire on the servers' side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/AnimatorStateTestSupport.h"
#include "Classes/FingerRoadTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Games/BankerTableContent.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TableLoader.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "ScriptAPI/Application.h"

namespace playerbankerroadtest
{
using namespace fingerroad;

constexpr int32_t kOwnTable = 0;
constexpr int32_t kOwnChair = 0;
// The table's betting status.
constexpr int32_t kBetting = 21;

// A bet the road taps: the chip, then the area.
struct RoadBet
{
    int32_t chip;
    int32_t area;
};
constexpr RoadBet kBets[] = {{3, 1}, {0, 3}};
// The settlement's status.
constexpr int32_t kSettling = 23;
// The bad-input round's lines, in the order its records come.
const std::vector<std::string> kBadInputLines = {
    "Banker table: a bet answer for area 9, chip 7, amount 10000 is dropped",
    "Banker table: an amount notice for chair 40 beyond the table's 4",
    "Banker table: card byte 0 is no card, dealt face down",
    "Banker table: card byte 14 is no card, dealt face down",
    "Banker table: card byte 62 is no card, dealt face down",
    "Banker table: card byte 80 is no card, dealt face down",
    "Banker table: hand 3 has rank code 999, no label",
};

class BankerRoad final : public LobbyToTableRoad
{
public:
    // The bets' road, or with `badInput` the bad-input round's.
    explicit BankerRoad(bool badInput) : LobbyToTableRoad(GamesContent::kBankerGameId, kOwnTable, kOwnChair), m_BadInput(badInput) {}

private:
    const std::vector<std::function<bool()>>& Stages() override { return m_Stages; }
    const bool m_BadInput;
    const std::vector<std::function<bool()>> m_Stages =
        m_BadInput ? FromTheLoginToTheChairThen({
                         [this] { return EnterTheTable(); },
                         [this] { return WaitForTheBets(); },
                         [this] { return SeeTheRoundsEnd(); },
                         [this] { return SeeTheSettlement(); },
                     })
                   : FromTheLoginToTheChairThen({
                         [this] { return EnterTheTable(); },
                         [this] { return WaitForTheBets(); },
                         [this] { return TapTheChip(kBets[0]); },
                         [this] { return TapTheArea(kBets[0]); },
                         [this] { return SeeTheAnswer(kBets[0]); },
                         [this] { return TapTheChip(kBets[1]); },
                         [this] { return TapTheArea(kBets[1]); },
                         [this] { return SeeTheAnswer(kBets[1]); },
                     });

    static std::string Views() { return GameCore::AssetNameOf(BankerAreas::TableLoader::kViewsPrefab); }

    // The table's scene with its views listening.
    bool EnterTheTable()
    {
        if (!KolviEngine::Object::FindObjectOfType<BankerAreas::TableEventHandlers>() || AppRoot::GetState() != AppState::InGame)
            return NotYet(1800, "no banker table after the seat");
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        std::fprintf(stderr, "table: scene \"%s\", guest at table %d chair %d\n",
                     KolviEngine::Application::get_loadedLevelName()->ToUtf8().c_str(), me->get_TableId(), me->get_ChairId());
        return true;
    }

    // The round's start opens the bets; the road taps from a second in, as a user would.
    bool WaitForTheBets()
    {
        const BankerAreas::TableData& data = BankerAreas::TableData::get_Instance();
        if (data.phase != kBetting)
            return NotYet(60 * 20, "the table did not open its bets within 20 s");
        std::fprintf(stderr, "betting: banker on chair %d\n", data.bankerChair);
        std::fprintf(stderr, "betting: path animation %s\n", PathPlaying().c_str());
        // The banker panel's name is the room's nickname of the banker's chair.
        const sr::Ref<BankerAreas::BankerInfoView> info = KolviEngine::Object::FindObjectOfType<BankerAreas::BankerInfoView>();
        const sr::Ref<GameCore::IUserInfo> banker = BankerAreas::PlayerOn(data.bankerChair);
        std::fprintf(stderr, "banker: panel name \"%s\", nickname \"%s\", account \"%s\"\n", info ? TextOf(info->nameText).c_str() : "<none>",
                     banker ? GameCore::Utf8(banker->get_NickName().Get()).c_str() : "<none>",
                     banker ? GameCore::Utf8(banker->get_AccountName().Get()).c_str() : "<none>");
        Pause(1);
        return true;
    }

    bool TapTheChip(const RoadBet& bet)
    {
        Pause(0.3f);
        return TapPath(Views() + "/Chips/Chip" + std::to_string(bet.chip));
    }

    // The chip's highlight alone lit, then a finger on the area.
    bool TapTheArea(const RoadBet& bet)
    {
        const sr::Ref<BankerAreas::ChipHighlight> highlight = KolviEngine::Object::FindObjectOfType<BankerAreas::ChipHighlight>();
        std::string lit;
        for (size_t kind = 0; highlight && kind < highlight->highlights.size(); ++kind)
            if (highlight->highlights[kind] && highlight->highlights[kind]->get_activeSelf())
                lit += std::to_string(kind);
        if (lit != std::to_string(bet.chip))
            return NotYet(60, ("chip " + std::to_string(bet.chip) + "'s tap lit the highlights \"" + lit + "\"").c_str());
        std::fprintf(stderr, "chip %d: highlight %s lit\n", bet.chip, lit.c_str());
        Pause(0.3f);
        return TapPath(Views() + "/AreaButton" + std::to_string(bet.area));
    }

    // The server's answer: the own text of the area shows the chip's amount (the demo answers each
    // bet with its own amount as the sum).
    bool SeeTheAnswer(const RoadBet& bet)
    {
        const sr::Ref<BankerAreas::AreaBetTexts> texts = KolviEngine::Object::FindObjectOfType<BankerAreas::AreaBetTexts>();
        const std::string own = texts ? TextOf(texts->ownText[size_t(bet.area)]) : std::string();
        const std::string amount = std::to_string(BankerAreas::kChipAmounts[size_t(bet.chip)]);
        if (own != amount)
        {
            m_LastOwn = own;
            if (Now() > m_StageStartTime + 3)
                Fail("within 3 s of the tap area " + std::to_string(bet.area) + "'s own text showed \"" + m_LastOwn + "\"");
            return false;
        }
        std::fprintf(stderr, "answer: area %d own %s, status %d\n", bet.area, own.c_str(), BankerAreas::TableData::get_Instance().phase);
        return true;
    }

    // The round played on past the bad records to its end, every card dealt, the bad ones face
    // down (the cards go once the settlement shows).
    bool SeeTheRoundsEnd()
    {
        HearTheRankVoices();
        WatchTheDealer();
        if (BankerAreas::TableData::get_Instance().phase != kSettling)
            return NotYet(60 * 60, "the round did not end within 60 s of the bets");
        int32_t dealt = 0, faceDown = 0;
        if (const auto cards = KolviEngine::Object::FindObjectsOfType<BankerAreas::DealtCard>())
            for (const sr::Ref<BankerAreas::DealtCard>& card : *cards)
            {
                dealt += card->landed ? 1 : 0;
                faceDown += card->landed && !card->HasFace() ? 1 : 0;
            }
        std::fprintf(stderr, "round end: %d cards dealt, %d face down\n", dealt, faceDown);
        std::string heard;
        for (const std::string& voice : m_RankVoices)
            heard += " " + voice;
        std::fprintf(stderr, "rank voices:%s\n", heard.c_str());
        std::fprintf(stderr, "dealer: %s\n", m_DealerState.c_str());
        std::fprintf(stderr, "round end: path animation %s\n", PathPlaying().c_str());
        return true;
    }

    // Which of the table's path animations plays: "<index> playing", or what is not there.
    static std::string PathPlaying()
    {
        const sr::Ref<BankerAreas::AnimationSwitch> paths = KolviEngine::Object::FindObjectOfType<BankerAreas::AnimationSwitch>();
        if (!paths || !paths->current)
            return "none";
        for (int32_t index = 0; index < paths->animations->Count(); ++index)
            if ((*paths->animations)[index].Get() == paths->current.Get())
                return std::to_string(index) + (paths->current->get_IsPlaying() ? " playing" : " stopped");
        return "not the table's";
    }

    // The dealer's state as the cards go: the trigger found its animator (else it logged that it
    // has none) and the animator reached the state the trigger plays.
    void WatchTheDealer()
    {
        if (m_DealerState == "dealt")
            return;
        const sr::Ref<BankerAreas::StateTrigger> trigger = KolviEngine::Object::FindObjectOfType<BankerAreas::StateTrigger>();
        if (!trigger || !trigger->animator)
        {
            m_DealerState = "no animator";
            return;
        }
        const PlayedAnimatorState played = PlayedStateOf(trigger->animator.Get());
        if (played.kind != PlayedAnimatorState::kPlaying)
            m_DealerState = "no controller playing";
        else if (played.Is(BankerAreas::StateTrigger::kState))
            m_DealerState = "dealt";
        else
            m_DealerState = "idle";
    }

    // The rank voices the table's sounds carry this frame, each noted once in the order first heard
    // (a voice lasts longer than a frame; its sound's copy goes back to the pool when it ends).
    void HearTheRankVoices()
    {
        const auto sources = KolviEngine::Object::FindObjectsOfType<KolviEngine::AudioSource>();
        if (!sources)
            return;
        for (const sr::Ref<KolviEngine::AudioSource>& source : *sources)
        {
            const sr::Ref<KolviEngine::AudioClip> clip = source ? source->get_clip() : nullptr;
            const std::string name = clip ? clip->get_name()->ToUtf8() : std::string();
            if (name.starts_with("rank_voice_") && std::ranges::find(m_RankVoices, name) == m_RankVoices.end())
                m_RankVoices.push_back(name);
        }
    }

    bool SeeTheSettlement()
    {
        const sr::Ref<BankerAreas::SettlementPanel> panel = KolviEngine::Object::FindObjectOfType<BankerAreas::SettlementPanel>();
        if (!panel || !panel->root || !panel->root->get_activeInHierarchy())
            return NotYet(60 * 5, "no settlement within 5 s of the round's end");
        std::fprintf(stderr, "settlement: shown\n");
        return true;
    }

    bool TapPath(const std::string& path)
    {
        const std::optional<uikit::Point> centre = m_Fingers->WidgetCentre(path);
        if (!centre)
        {
            Fail("no " + path + " on the screen");
            return false;
        }
        m_Fingers->Tap(*centre);
        return true;
    }

    std::string m_LastOwn;
    std::vector<std::string> m_RankVoices;
    std::string m_DealerState = "not seen";
};

// A bet as the table lays it: two zero bytes, the chair, the area and the chip as int32, the rest
// zero (135 bytes).
std::string BetHex(uint8_t chair, const RoadBet& bet)
{
    constexpr size_t kSize = sizeof(BankerAreas::PlaceBetRecord);
    static_assert(kSize == 135);
    return "0000" + Hex(std::string(1, char(chair))) + HexI32(uint32_t(bet.area)) + HexI32(uint32_t(bet.chip)) +
           Hex(std::string(kSize - 11, '\0'));
}

TEST(KolviPlayerBankerRoadDeathTest, TheGuestSeatedAtTheBankerTableBetsByTappingAChipAndAnArea)
{
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScript());
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-banker-road");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(GamesContent::kBankerGameId);
    EXPECT_EXIT(
        {
            BankerRoad road(false);
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "carousel: game " + game + " at the centre\n(.|\n)*"
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "betting: banker on chair 1\n(.|\n)*"
        "chip 3: highlight 3 lit\n(.|\n)*"
        "answer: area 1 own 100000, status 21\n(.|\n)*"
        "chip 0: highlight 0 lit\n(.|\n)*"
        "answer: area 3 own 100, status 21\n(.|\n)*"
        "road: done");
    const std::vector<GamePlatform::PeerProcess::Header>& headers = hall.Finish();
    // One sit-down, for table 0 chair 0.
    const auto sits = Received(headers, "room", 102, 2);
    ASSERT_EQ(sits.size(), 1u);
    EXPECT_EQ(sits.front().payloadHex, "0000" + HexText("", 61));
    // The table's game requests: the two bets, byte for byte.
    const std::vector<GameRequest> requests = GameRequestsAtTheRoom(headers);
    const std::vector<GameRequest> expected = {
        {BankerAreas::GameController::kBetSubId, BetHex(uint8_t(kOwnChair), kBets[0])},
        {BankerAreas::GameController::kBetSubId, BetHex(uint8_t(kOwnChair), kBets[1])},
    };
    EXPECT_EQ(requests, expected);
}

// The table's lines of a game log (UTF-16, little end first, a line each), from their prefix on.
std::vector<std::string> TableLines(const std::string& gameLog)
{
    std::string text;
    for (size_t i = 0; i + 1 < gameLog.size(); i += 2)
        text += gameLog[i + 1] == '\0' ? gameLog[i] : '?';
    std::vector<std::string> lines;
    constexpr std::string_view kPrefix = "Banker table: ";
    for (size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at + 1))
    {
        std::string line = text.substr(at, text.find('\n', at) - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(KolviPlayerBankerRoadDeathTest, BadInputOfTheRoundIsOneLineEachAndTheRoundGoesOnToItsSettlement)
{
    const std::string round = std::filesystem::absolute(KOLVI_BANKER_BAD_INPUT_ROUND_PATH).string();
    GamePlatform::PeerProcess hall(GamePlatform::PacedDemoScriptWithRound(GamesContent::kBankerGameId, round));
    ASSERT_NE(hall.Port("entry"), 0);
    ASSERT_NE(hall.Port("room"), 0);
    TemporaryFolder folder("player-banker-bad-input");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const std::string game = std::to_string(GamesContent::kBankerGameId);
    EXPECT_EXIT(
        {
            BankerRoad road(true);
            std::_Exit(RunRoad(road, hall.Port("entry"), content.Url("/"), folder.Path()));
        },
        testing::ExitedWithCode(0),
        "table: scene \"" + game + "\", guest at table 0 chair 0\n(.|\n)*"
        "betting: banker on chair 1\n"
        "betting: path animation 0 playing\n(.|\n)*"
        "round end: 25 cards dealt, 4 face down\n"
        // Turned from hand 3 (the deal start 8) on: hand 3's code 999 has no voice, hands 4, 0, 1
        // and 2 (codes 1007, 1005, 1010, 1003) theirs.
        "rank voices: rank_voice_7 rank_voice_5 rank_voice_10 rank_voice_3\n"
        "dealer: dealt\n"
        "round end: path animation 1 playing\n(.|\n)*"
        "settlement: shown\n(.|\n)*"
        "road: done");
    hall.Finish();
    // The table's own lines in the run's game log: the bad records' and no other.
    EXPECT_EQ(TableLines(GameLogOf(folder.Path())), kBadInputLines);
}
} // namespace playerbankerroadtest
