// A banker round against the scripted game server through the real room client: the idle scene,
// the free phase, the start, an own bet (byte-exact) and its answer, the deal, the cards, the
// end, the next free phase and a bank withdrawal (main 107, byte-exact) with its answer, one a
// frame in order.
#include "Game/Games/Testing/GameTableFixture.h"

#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace BankerAreas
{
namespace
{
using namespace GameTables::Testing;

// The script, the seating and the bet all use this chair, and they have to agree for the records
// to match.
constexpr int32_t kOwnChair = 5;

// Records the banker events as they are delivered, so that a test can compare their keys in order.
class BankerTableTest : public GameTableFixture
{
protected:
    BankerTableTest() { RecordGameEvents<BankerEventId>(kBankerEventCount); }
};

TEST_F(BankerTableTest, PlaysARoundAgainstTheScriptedServer)
{
    const std::string chair = std::to_string(kOwnChair);
    const std::string user = std::to_string(TableSession::kUserId);
    const int32_t bank = GameCore::GameBase::kBankMainId;
    // The steps stand in the order of the round: the expected records are what the client has to
    // send, the others what the server sends it. The bet names chip index 3 with amount 0, and the
    // answer carries 100000, which is entry 3 of the scene's chip values counted from 0.
    const std::string steps = Steps({
        "{\"status\":0}",
        "{\"scene\":{\"record\":\"SceneFreeRecord\",\"values\":" +
            JsonObject({{"betSeconds", "15"}, {"bankerChair", "-1"}, {"chipValues", "[100,1000,10000,100000,1000000,10000000]"}}) + "}}",
        SendRecord(114, "GameFreeRecord", JsonObject({{"bankerChair", "-1"}, {"bankerQueue", "[-1,-1]"}})),
        SendRecord(111, "GameStartRecord", JsonObject({{"myGold", "5000"}, {"bankerChair", "2"}})),
        ExpectRecord(130, "PlaceBetRecord", JsonObject({{"chair", chair}, {"area", "2"}, {"chipIndex", "3"}, {"chipAmount", "0"}})),
        SendRecord(130, "PlaceBetRecord", JsonObject({{"chair", chair}, {"area", "2"}, {"chipAmount", "100000"}, {"areaSums", "[0,0,0,0,100000]"}})),
        SendRecord(133, "DealStartRecord", JsonObject({{"value", "7"}})),
        SendRecord(112, "SendCardsRecord", JsonObject({{"cards", "[1,2,3,4,5]"}, {"areaNumbers", "[1,-1,1,-1]"}})),
        SendRecord(113, "GameEndRecord", JsonObject({{"ownWin", "190000"}, {"bytesB", "[1,-1,1,-1]"}})),
        SendRecord(115, "GameFreeRecord", JsonObject({{"bankerRounds", "1"}, {"bankerChair", "2"}})),
        ExpectRecord(9, "BankWithdrawRecord", JsonObject({{"amount", "2500"}, {"userId", user}}), "", bank),
        "{\"send_record\":{\"sub\":9,\"main\":" + std::to_string(bank) + ",\"record\":\"BankResultRecord\",\"values\":" +
            JsonObject({{"userId", user}, {"goldInBank", "2500"}, {"goldInHand", "2500"}}) + "}}",
    });
    // Drops the first and last character of the steps, so that the bare list without its enclosing
    // pair goes into the table script.
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_BANKER_AREAS_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    // Built once and used both for sending and for the byte comparison at the end.
    const BankWithdrawRecord withdraw = MakeWithdrawRequest(2500, TableSession::kUserId, u"bank-pass");
    int32_t freePhases = 0;
    // Set before the client enters, since events can arrive from then on. The bet answers the
    // start event. The withdrawal waits for the second free event: the counter rises only on free
    // events, and the first one comes before the start.
    onEvent = [&](GameCore::GameEvent& event) {
        if (sr::As<GameStartEvent>(&event))
            game->SendBet(MakeBetRequest(uint8_t(kOwnChair), 2, 3));
        else if (sr::As<GameFreeEvent>(&event) && ++freePhases == 2)
            game->SendBankWithdraw(withdraw);
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kOwnChair));
    // One key for each of the nine server records, from the scene to the bank result. Key 4
    // appears twice because records 114 and 115 both arrive as the free event.
    const std::vector<int32_t> expected{12, 4, 0, 6, 11, 1, 2, 4, 9};
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Only the bet is counted among the game requests. The withdrawal goes out under the bank's
    // main id and is looked up separately by main id and sub id 9.
    ASSERT_EQ(GameRequests(headers).size(), 1u);
    EXPECT_EQ(GameRequests(headers)[0], (std::pair<int32_t, std::string>{130, HexOfRecord(MakeBetRequest(uint8_t(kOwnChair), 2, 3))}));
    const auto bankRequest = std::find_if(headers.begin(), headers.end(), [&](const PeerProcess::Header& header) {
        return header.fields[1] == bank && header.fields[2] == 9;
    });
    // Must stop the test when nothing was found, because the iterator is dereferenced next.
    ASSERT_NE(bankRequest, headers.end());
    EXPECT_EQ(bankRequest->payloadHex, HexOfRecord(withdraw));
    const std::string digest = GamePlatform::Md5HexGbk(u"bank-pass");
    // Two hex characters make a byte, so position 24 is byte 12 and 64 characters are the 32 bytes
    // of the digest, which is sent as hex text.
    EXPECT_EQ(bankRequest->payloadHex.substr(24, 64), HexOfBytes(std::vector<uint8_t>(digest.begin(), digest.end())))
        << "the password's digest at byte 12";
    game->Exit();
}
} // namespace
} // namespace BankerAreas
