// The landlord records against the scripted server's catalogue and their wire images, and the
// controller's message switch and scene on their own: the keys posted, the room summary, the
// played rounds, the size rule's table of bad payloads.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Landlord
{
namespace
{
// Compares each struct with a literal wire size and the catalogue with the same number, so a
// change on either side alone fails.
TEST(LandlordRecordsTest, EveryRecordHasItsWireSizeInTheCatalogue)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_LANDLORD_RECORDS);
    // Each entry is the catalogue name, the compiled size and the wire size. LandlordRequest77,
    // for example, is a four-byte count and 45 cards, 49 bytes.
    const std::tuple<const char*, size_t, size_t> records[] = {
        {"LandlordRecord51", sizeof(HandStartInfo), 9}, {"LandlordRecord55", sizeof(DealInfo), 111},
        {"LandlordRecord56", sizeof(AllHandsInfo), 151}, {"LandlordRecord61", sizeof(LandlordMsg61), 6},
        {"LandlordRecord67", sizeof(BottomCardsInfo), 19}, {"LandlordRecord68", sizeof(LandlordMsg68), 5},
        {"LandlordRecord72", sizeof(HandShownInfo), 64}, {"LandlordRecord76", sizeof(LandlordMsg76), 1},
        {"LandlordRecord77", sizeof(PlayInfo), 51}, {"LandlordRecord79", sizeof(LandlordMsg79), 2},
        {"LandlordRecord82", sizeof(LandlordMsg82), 2}, {"LandlordRecord83", sizeof(LandlordMsg83), 6},
        {"LandlordRecord84", sizeof(HandResultInfo), 257}, {"LandlordRecord87", sizeof(LandlordMsg87), 104},
        {"LandlordRecord91", sizeof(AutoPlayRequest), 2}, {"LandlordRecord98", sizeof(LandlordMsg98Entry), 25},
        {"LandlordRequest1", sizeof(LandlordMsg1), 4}, {"LandlordRequest77", sizeof(PlayCardsRequest), 49},
        {"RoomTalkRecord", sizeof(RoomTalkRecord), 519}, {"LandlordInnerRecord", sizeof(MultiplierInfo), 29},
        {"TableSceneRecord0", sizeof(LandlordScene0), 42}, {"TableSceneRecord20", sizeof(LandlordScene20), 329},
        {"TableSceneRecord22", sizeof(LandlordScene22), 650}, {"TableSceneRecord23", sizeof(LandlordScene23), 88}};
    for (const auto& [name, size, wire] : records)
    {
        EXPECT_EQ(size, wire) << name;
        // An assertion rather than an expectation, because the lookup below would throw on a
        // missing name.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), wire) << name;
    }
    // The total size cannot show fields that swapped places or sizes that cancel out, so the start
    // of the nested block is pinned separately.
    EXPECT_EQ(offsetof(HandResultInfo, Multiplier), 140u);
    EXPECT_EQ(offsetof(LandlordScene20, Multiplier), 295u);
    EXPECT_EQ(offsetof(LandlordScene22, Multiplier), 616u);
}

using GameTables::Testing::HexOfBytes;
// Two hex digits for each byte, so 45 bytes are 90 zeros.
std::string Zeros(size_t count) { return std::string(count * 2, '0'); }

// The requests are compared as whole images, so unused card places have to be sent as zeros and
// not left out.
TEST(LandlordRecordsTest, RequestsCarryTheirWholeArrays)
{
    using GamePlatform::MessageSerializer::StructToBytes;
    EXPECT_EQ(HexOfBytes(StructToBytes(MakePlayRequest({}))), "00000000" + Zeros(45)) << "the pass";
    const uint8_t three[] = {0x03, 0x13, 0x23};
    // The count 3 goes out low byte first, then three cards and 42 empty places: 4 + 3 + 42 = 49
    // bytes.
    EXPECT_EQ(HexOfBytes(StructToBytes(MakePlayRequest(three))), "03000000" "031323" + Zeros(42));
    // Chair 1 and choice 3 give 1 + 54 + 1 + 4 + 4 = 64 bytes, the size of HandShownInfo.
    EXPECT_EQ(HexOfBytes(StructToBytes(MakeShowHandRequest(1, 3))), "01" + Zeros(54) + "00" "03000000" "00000000");
    EXPECT_EQ(HexOfBytes(StructToBytes(AutoPlayRequest{2, 0})), "0200");
    EXPECT_EQ(StructToBytes(RoomTalkRecord{}).size(), 519u);

    GamePlatform::LogRecorder log;
    // Fifteen cards over the limit of 45; the cut has to write exactly one error line.
    const std::vector<uint8_t> many(60, 0x05);
    const PlayCardsRequest cut = MakePlayRequest(many);
    // Copied out first because the record is packed and the expectation takes its arguments by
    // reference.
    const int32_t count = cut.Count;
    EXPECT_EQ(count, 45);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
}

// Fills a payload with bytes that step by 7 and wrap at 256: 1, 8, 15 and so on, with index 37
// giving 260 - 256 = 4. As 7 is odd, no value repeats within 256 bytes, so a shifted or swapped
// field shows up in the comparison.
std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    return bytes;
}

// The wire image of the record an event holds.
template<class Event>
std::vector<uint8_t> HeldImage(GameCore::GameEvent& event)
{
    // A different event type gives an empty image, which FirstHeldImage takes as a sign to try the
    // next type.
    auto* held = sr::As<Event>(&event);
    if (!held)
        return {};
    // Chosen at compile time, as some events keep their record in Value and others in Record.
    if constexpr (requires { held->Value; })
        return GamePlatform::MessageSerializer::StructToBytes(held->Value);
    else
        return GamePlatform::MessageSerializer::StructToBytes(held->Record);
}

// Tries the types from left to right and keeps the first image that is not empty. An event of none
// of the types gives an empty image.
template<class... Events>
std::vector<uint8_t> FirstHeldImage(GameCore::GameEvent& event)
{
    std::vector<uint8_t> image;
    ((image = image.empty() ? HeldImage<Events>(event) : image), ...);
    return image;
}

// What a test reads of a delivered event, taken while it is delivered.
struct SeenEvent
{
    int64_t key = 0;
    std::vector<uint8_t> image;
    // Filled for a room summary alone, as rounds below is for the played rounds; other events
    // leave both at zero.
    size_t entries = 0;
    int32_t rounds = 0;
};

SeenEvent Read(GameCore::GameEvent& event)
{
    SeenEvent seen;
    const sr::Ref<sr::Object> key = event.GetKey();
    // Handled first because this event's key is a core id; it has to return before the key is
    // unboxed as a LandlordEventId.
    if (auto* rounds = sr::As<GameCore::PlayedRoundsEvent>(&event))
    {
        // Going through uint32_t keeps the high bit from being read as a sign: 0x80000044 stays
        // 2147483716 instead of turning negative.
        seen.key = int64_t(uint32_t(GameCore::EventId::PlayedRounds));
        seen.rounds = rounds->Count;
        return seen;
    }
    seen.key = int64_t(sr::Unbox<LandlordEventId>(key.Get()));
    if (auto* summary = sr::As<RoomSummaryEvent>(&event))
    {
        seen.entries = summary->Records.size();
        seen.image = summary->Records.empty() ? std::vector<uint8_t>{} : GamePlatform::MessageSerializer::StructToBytes(summary->Records[1]);
    }
    // Only the listed types have their image taken; a test that compares the record of another
    // event has to add its type here, or it sees an empty image.
    seen.image = seen.image.empty()
                     ? FirstHeldImage<CallTurnEvent, CallAnswerEvent, CallEndEvent, FlagValueEvent, SecondFlagValueEvent,
                                      ThirdFlagValueEvent, HandShownEvent, SecondHandShownEvent, ThirdHandShownEvent,
                                      HandResultEvent, SecondHandResultEvent, ThirdHandResultEvent, NoticeEvent,
                                      SecondNoticeEvent, ThirdNoticeEvent, TurnPassedEvent, PlayedEvent, CallingSceneEvent>(event)
                     : seen.image;
    return seen;
}

// Gives each test its own dispatcher and controller and records what is delivered. The members are
// public because a free helper function below uses them.
class LandlordControllerTest : public ::testing::Test
{
public:
    LandlordControllerTest()
    {
        // Installed as the dispatcher singleton, so that what the controller posts lands in this
        // bus.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        // One callback listens to landlord keys 1 to 34. An event with a higher key would go
        // unrecorded, so the bound has to follow new keys.
        for (int32_t key = 1; key <= 34; ++key)
            bus->AddPersistentListener(GameCore::EventKey(LandlordEventId(key)).Get(), m_Record.Get());
        bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::PlayedRounds).Get(), m_Record.Get());
    }
    // Takes the bus out of the singleton so that the next test does not inherit it.
    ~LandlordControllerTest() override { GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr); }

    size_t Errors() const { return log.CountAt(GamePlatform::LogLevel::Error); }
    // Delivers everything posted; the keys in order (the core's keys as they are).
    std::vector<int64_t> DeliveredKeys()
    {
        // Each call starts afresh, so indices into events count from the latest delivery.
        events.clear();
        // Repeated until the queue is empty, so the result does not depend on how many events one
        // Update delivers.
        while (bus->QueuedCount() > 0)
            bus->Update();
        std::vector<int64_t> keys;
        for (const SeenEvent& event : events)
            keys.push_back(event.key);
        return keys;
    }
    // Sends two frames in the order the controller relies on: the first stores the status byte,
    // the second carries the scene that is read by it.
    void SendScene(uint8_t status, std::span<const uint8_t> payload)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0},
                                                      std::vector<uint8_t>(payload.begin(), payload.end())));
    }

    GamePlatform::LogRecorder log;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    // Created directly and not through Instance, so the tests leave the shared controller alone.
    sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    std::vector<SeenEvent> events;

private:
    sr::Ref<GameCore::EventCallback> m_Record =
        GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) { events.push_back(Read(*event)); });
};

// Sends one payload under three sub ids and expects three keys in the order sent, each with an
// image equal to the payload. Since the bytes are the same, only the key tells the events apart.
template<class First, class Second, class Third>
void ExpectOneRecordUnderThreeKeys(LandlordControllerTest& test, std::array<int32_t, 3> subIds, size_t length)
{
    const std::vector<uint8_t> payload = Pattern(length);
    for (const int32_t subId : subIds)
        test.game->OnMessage(payload, subId);
    const std::vector<int64_t> keys = test.DeliveredKeys();
    // Stops here on a wrong number, because the loop below indexes three events.
    ASSERT_EQ(keys.size(), 3u) << subIds[0];
    EXPECT_EQ(keys, (std::vector<int64_t>{int64_t(First::kKey), int64_t(Second::kKey), int64_t(Third::kKey)}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(test.events[i].image, payload) << subIds[i];
}

TEST_F(LandlordControllerTest, SubIdsSharingARecordPostTheirOwnKeysWithEqualRecords)
{
    ExpectOneRecordUnderThreeKeys<CallTurnEvent, CallAnswerEvent, CallEndEvent>(*this, {61, 62, 65}, 6);
    ExpectOneRecordUnderThreeKeys<FlagValueEvent, SecondFlagValueEvent, ThirdFlagValueEvent>(*this, {68, 69, 71}, 5);
    ExpectOneRecordUnderThreeKeys<HandShownEvent, SecondHandShownEvent, ThirdHandShownEvent>(*this, {72, 73, 75}, 64);
    ExpectOneRecordUnderThreeKeys<HandResultEvent, SecondHandResultEvent, ThirdHandResultEvent>(*this, {84, 85, 86}, 257);
    ExpectOneRecordUnderThreeKeys<NoticeEvent, SecondNoticeEvent, ThirdNoticeEvent>(*this, {87, 88, 90}, 104);
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(LandlordControllerTest, EachRecordSubIdPostsItsKeyAndEightyOneReadsNoPayload)
{
    // Pairs of sub id and payload length, in the order of the keys expected below; 81 is sent with
    // no bytes.
    const std::pair<int32_t, size_t> messages[] = {{51, 9}, {55, 111}, {56, 151}, {67, 19}, {76, 1}, {77, 51}, {78, 51},
                                                   {79, 2}, {81, 0}, {82, 2}, {83, 6}, {91, 2}};
    for (const auto& [subId, length] : messages)
        game->OnMessage(Pattern(length), subId);
    // The same sub id with 17 bytes still posts, which is the second 19 at the end of the keys.
    game->OnMessage(Pattern(17), 81);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int64_t>{1, 3, 4, 8, 15, 16, 17, 18, 19, 20, 21, 28, 19}));
    // Index 5 is sub id 77, delivered under key 16.
    EXPECT_EQ(events[5].image, Pattern(51));
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(LandlordControllerTest, TheRoomSummaryClearsThePrivateStartAndListsItsEntries)
{
    // Two entries of 25 bytes each.
    std::vector<uint8_t> two(50, 0);
    two[0] = 1;
    two[25 + 17] = 0x2A; // the second entry's total
    game->OnMessage(two, 98);
    // The summary drops the started state and leaves the second flag set, which
    // BadPayloadsPostNothing finds unset without a valid summary.
    EXPECT_FALSE(game->get_PrivateStarted());
    EXPECT_TRUE(game->get_PrivateFlag2());
    EXPECT_EQ(DeliveredKeys(), std::vector<int64_t>{34});
    EXPECT_EQ(events[0].entries, 2u);
    EXPECT_EQ(events[0].image, std::vector<uint8_t>(two.begin() + 25, two.end())) << "the second entry";

    // No bytes are a list of no entries and not a wrong size, so the event is still posted.
    game->OnMessage({}, 98);
    EXPECT_EQ(DeliveredKeys(), std::vector<int64_t>{34});
    EXPECT_EQ(events[0].entries, 0u);
}

TEST_F(LandlordControllerTest, NinetyNineReadsTheLittleEndianValueIntoThePlayedRounds)
{
    // Read in the other byte order these bytes would be 16777216 and not 1.
    const std::vector<uint8_t> one{1, 0, 0, 0};
    game->OnMessage(one, 99);
    // This is the core's played-rounds key; no landlord event comes with it.
    EXPECT_EQ(DeliveredKeys(), std::vector<int64_t>{0x80000044});
    EXPECT_EQ(events[0].rounds, 1);
    EXPECT_EQ(log.CountContaining("Rounds played: 1"), 1u);
}

TEST_F(LandlordControllerTest, TheSceneFollowsTheStoredGameStatus)
{
    // The first six cases match status and size. Statuses 2, 19, 24 and 200 have no scene, and the
    // last two pair a known status with a payload one byte off.
    const struct
    {
        uint8_t status;
        size_t length;
        std::vector<int64_t> keys;
    } cases[] = {{0, 42, {29}},  {1, 42, {29}},  {20, 329, {30}}, {21, 329, {30}}, {22, 650, {31}}, {23, 88, {32}},
                 {2, 42, {}},    {19, 329, {}},  {24, 88, {}},    {200, 650, {}},  {22, 649, {}},  {0, 43, {}}};
    for (const auto& c : cases)
    {
        // The log keeps its lines across the cases, so each case measures the difference.
        const size_t before = Errors();
        const std::vector<uint8_t> payload = Pattern(c.length);
        SendScene(c.status, payload);
        EXPECT_EQ(DeliveredKeys(), c.keys) << int(c.status) << " of " << c.length;
        // Only a known status with a bad size writes a line; an unknown status is dropped
        // silently. Among the cases without keys, statuses 22 and 0 are the bad sizes.
        const bool wrongSize = c.keys.empty() && (c.status == 22 || c.status == 0);
        EXPECT_EQ(Errors() - before, wrongSize ? 1u : 0u) << int(c.status) << " of " << c.length;
    }
    // 21 reads the calling scene like 20.
    const std::vector<uint8_t> calling = Pattern(329);
    SendScene(21, calling);
    DeliveredKeys();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].image, calling);
}

// Checks both ways a message is turned down: a size one byte off costs one error line, an
// unhandled sub id costs none.
TEST_F(LandlordControllerTest, BadPayloadsPostNothing)
{
    struct Case
    {
        int32_t subId;
        size_t length;
        size_t errorLines;
    };
    std::vector<Case> cases;
    // Every record sub id one byte short and one byte long: the size rule's one line.
    const std::pair<int32_t, size_t> records[] = {{51, 9},  {55, 111}, {56, 151}, {61, 6},  {62, 6},   {65, 6},  {67, 19},
                                                  {68, 5},  {69, 5},   {71, 5},   {72, 64}, {73, 64},  {75, 64}, {76, 1},
                                                  {77, 51}, {78, 51},  {79, 2},   {82, 2},  {83, 6},   {84, 257}, {85, 257},
                                                  {86, 257}, {87, 104}, {88, 104}, {90, 104}, {91, 2}, {98, 25}, {99, 4}};
    for (const auto& [subId, length] : records)
    {
        // For sub id 76, whose record is one byte, this is an empty payload, and it has to fail
        // like the others.
        cases.push_back({subId, length - 1, 1});
        // For 98 the lengths 24 and 26 are not whole multiples of its 25-byte entry, so the list
        // reader refuses them too.
        cases.push_back({subId, length + 1, 1});
    }
    // Sub ids the table does not handle.
    for (const int32_t subId : {0, 3, 50, 52, 53, 54, 57, 58, 59, 60, 63, 64, 66, 70, 74, 80, 89, 92, 93, 94, 95, 96, 97, 100, 180})
        cases.push_back({subId, 6, 0});
    for (const Case& c : cases)
    {
        const size_t before = Errors();
        game->OnMessage(Pattern(c.length), c.subId);
        EXPECT_EQ(Errors() - before, c.errorLines) << c.subId << " of " << c.length;
        // The queue itself is checked, so an event without a listener here would be noticed as
        // well.
        EXPECT_EQ(bus->QueuedCount(), 0) << c.subId << " of " << c.length;
    }
    // Checked after the loop, which sent 98 twice with a wrong size.
    EXPECT_FALSE(game->get_PrivateFlag2()) << "a summary of a wrong size changes nothing";
}

// The controller does not check chairs; that is left to the receivers, as
// HandEffectPanel::ShowHand does before it uses one.
TEST_F(LandlordControllerTest, APlayOfAChairOutsideTheTableIsCarriedUnchanged)
{
    PlayInfo play{};
    play.NextChair = 7;
    play.Chair = 7;
    play.Count = 2;
    play.Cards[0] = 0x4E;
    play.Cards[1] = 0x4F;
    const GamePlatform::Bytes bytes = GamePlatform::MessageSerializer::StructToBytes(play);
    game->OnMessage(bytes, 78);
    EXPECT_EQ(DeliveredKeys(), std::vector<int64_t>{17});
    EXPECT_EQ(events[0].image, bytes);
}

TEST(LandlordInstanceTest, ExitDropsTheSharedController)
{
    // The copy keeps the first controller alive past its Exit. Without it, the new controller
    // could be given the same address and the comparison below would mean nothing.
    const sr::Ref<GameController> first = GameController::Instance();
    EXPECT_EQ(GameController::Instance().Get(), first.Get());
    first->Exit();
    const sr::Ref<GameController> second = GameController::Instance();
    EXPECT_NE(second.Get(), first.Get());
    // Empties the shared reference again, so no controller is left over for later tests.
    second->Exit();
}
} // namespace
} // namespace Landlord
