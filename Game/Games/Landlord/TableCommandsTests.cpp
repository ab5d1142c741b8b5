// The landlord table's commands and asset loader in the running engine: the deal's offsets and
// bounds, the hand start's notifications, the idle scene's flags, the panel loader's names and
// places, and set-up without its prefab.
#include <gtest/gtest.h>

#include <numeric>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "Game/Games/Landlord/TableInfoBar.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;

class TableCommandsTest : public Testing::LandlordSceneTest
{
protected:
    TableCommandsTest() { CardLogic::RegisterDirectHandlers(); }
    static DealInfo Dealt(std::array<uint8_t, 3> counts)
    {
        DealInfo deal{};
        std::copy(counts.begin(), counts.end(), deal.ChairCounts);
        for (size_t i = 0; i < sizeof(deal.Cards); ++i)
            deal.Cards[i] = uint8_t(i + 1); // byte i + 1 marks index i
        return deal;
    }
    // The indices of the dealt bytes chair c holds, lowest first.
    std::vector<int32_t> IndicesOf(size_t chair) const
    {
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < logic.CardCounts[chair]; ++i)
            indices.push_back(logic.Hands[chair][size_t(i)] - 1);
        std::sort(indices.begin(), indices.end());
        return indices;
    }
    static std::vector<int32_t> Run(int32_t from, int32_t count)
    {
        std::vector<int32_t> run(static_cast<size_t>(count));
        std::iota(run.begin(), run.end(), from);
        return run;
    }

    CardLogic& logic = CardLogic::get_Instance();
};

TEST_F(TableCommandsTest, TheDealReadsEachChairFromItsOwnCountTimesItsChair)
{
    struct Case
    {
        std::array<uint8_t, 3> counts;
        std::array<int32_t, 3> from;
    };
    for (const Case& c : {Case{{17, 17, 17}, {0, 17, 34}}, Case{{17, 17, 20}, {0, 17, 40}}})
    {
        NotifyCenter::Post(Notice::DealDirect, RecordNotice::Of(Dealt(c.counts)).Get());
        for (size_t chair = 0; chair < 3; ++chair)
            EXPECT_EQ(IndicesOf(chair), Run(c.from[chair], c.counts[chair])) << int(c.counts[2]) << " chair " << chair;
    }
}

TEST_F(TableCommandsTest, ASecondDealReplacesEveryHand)
{
    NotifyCenter::Post(Notice::DealDirect, RecordNotice::Of(Dealt({20, 20, 20})).Get());
    NotifyCenter::Post(Notice::DealDirect, RecordNotice::Of(Dealt({3, 3, 3})).Get());
    for (size_t chair = 0; chair < 3; ++chair)
    {
        EXPECT_EQ(IndicesOf(chair), Run(int32_t(chair) * 3, 3));
        EXPECT_TRUE(std::all_of(logic.Hands[chair].begin() + 3, logic.Hands[chair].end(), [](uint8_t card) { return card == 0; }))
            << "nothing left of the first deal";
    }
}

TEST_F(TableCommandsTest, ADealCountPastTheDealtBytesOrTheHandIsCutWithOneLine)
{
    GamePlatform::LogRecorder log;
    NotifyCenter::Post(Notice::DealDirect, RecordNotice::Of(Dealt({17, 17, 45})).Get());
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(IndicesOf(2), Run(90, 18)) << "what lies within the 108 bytes";
    EXPECT_EQ(IndicesOf(0), Run(0, 17)) << "the hand goes on";

    GamePlatform::LogRecorder second;
    NotifyCenter::Post(Notice::DealDirect, RecordNotice::Of(Dealt({30, 0, 0})).Get());
    EXPECT_EQ(second.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(IndicesOf(0), Run(0, 29)) << "cut to the hand's capacity";
}

TEST_F(TableCommandsTest, TheHandStartPostsItsEightNotificationsInOrder)
{
    HandStartInfo start{};
    start.ChairChoices[1] = 2;
    logic.RuleWord = 5;
    NotifyCenter::Post(Notice::HandStartDirect, RecordNotice::Of(start).Get()); // nobody listens
    EXPECT_EQ(int32_t(logic.Multiplier.Base), 5);
    EXPECT_EQ(logic.Multiplier.ShowOnPlayFlags[1], 2);

    const std::vector<std::string_view> order = {Notice::HandStartRelay,     Notice::ClearHands,         Notice::HandStartNotice,
                                                 Notice::HideBottomCards,    Notice::HideLandlordBadges, Notice::MultiplierRefresh0,
                                                 Notice::HandStartTableNotice, Notice::HideCardCounters};
    std::vector<std::string> names(order.rbegin(), order.rend());
    NewProbe("All", "All", names);
    NotifyCenter::Post(Notice::HandStartDirect, RecordNotice::Of(start).Get());
    std::vector<std::string> expected;
    for (const std::string_view name : order)
        expected.push_back("All:" + std::string(name));
    EXPECT_EQ(g_Heard, expected);

    g_Heard.clear();
    NotifyCenter::Post(Notice::HandStartDirect, BoxArgument<int32_t>(1).Get());
    EXPECT_EQ(g_Heard.size(), 0u) << "an argument of another kind changes nothing";
}

TEST_F(TableCommandsTest, TheIdleSceneKeepsItsRulesAndRegistersTheChairFlags)
{
    NewProbe("Seats", "Seats", {std::string(Notice::IdleSceneRelay)});
    LandlordScene0 scene{};
    scene.ChairRules[0] = 1;
    scene.ChairRules[2] = 3;
    scene.RuleA = 20;
    scene.RuleC = 4;
    scene.CardTypeMask = 0x1FFFFF;
    NotifyCenter::Post(Notice::IdleSceneRestored, RecordNotice::Of(scene).Get());
    EXPECT_EQ(logic.TurnSeconds, 20);
    EXPECT_EQ(int32_t(logic.Multiplier.Base), 4);
    EXPECT_EQ(logic.CardTypeMask, 0x1FFFFFu);
    const sr::Ref<sr::Object> held = NotifyCenter::FindObject(ChairFlagsHolder::kName);
    ASSERT_TRUE(held);
    auto* flags = sr::As<ChairFlagsHolder>(held.Get());
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->Flags, (std::array<uint8_t, 3>{1, 0, 3}));
    ASSERT_EQ(g_Heard.size(), 1u);
}

TEST_F(TableCommandsTest, ThePanelLoaderNamesByTheLastPartAndPlacesUnderItsParent)
{
    GamePlatform::LogRecorder log;
    EXPECT_FALSE(TableAssetLoader::get_Instance().LoadPanel("Landlord/Prefabs/Deep/SeatInfoPanel", nullptr));
    EXPECT_EQ(ErrorCount((std::string(TableAssetLoader::kMissingPrefabPrefix) + "SeatInfoPanel").c_str()), 1u);
    EXPECT_FALSE(TableAssetLoader::get_Instance().LoadAudioClip("Sounds/none"));

    KolviEngine::GameObject* prefab = NewObject("Prefab");
    prefab->get_transform()->set_localPosition({3, 4, 5});
    prefab->get_transform()->set_localScale({2, 2, 2});
    const sr::Ref<KolviEngine::GameObject> loose = GameCore::PlacePrefabCopy(prefab, "Loose", nullptr);
    EXPECT_EQ(GameCore::Utf8(loose->get_name().Get()), "Loose");
    EXPECT_FALSE(loose->get_transform()->get_parent());
    GameCore::ExpectNearVector(loose->get_transform()->get_localPosition(), {3, 4, 5});
    GameCore::ExpectNearVector(loose->get_transform()->get_localScale(), {2, 2, 2});

    KolviEngine::GameObject* parent = NewObject("Parent");
    parent->get_transform()->set_localPosition({10, 0, 0});
    const sr::Ref<KolviEngine::GameObject> placed = GameCore::PlacePrefabCopy(prefab, "Placed", parent->get_transform().Get());
    EXPECT_EQ(placed->get_transform()->get_parent().Get(), parent->get_transform().Get());
    GameCore::ExpectNearVector(placed->get_transform()->get_localPosition(), {0, 0, 0});
    GameCore::ExpectNearVector(placed->get_transform()->get_localScale(), {1, 1, 1});
    KolviEngine::Object::DestroyImmediate(loose.Get());
}

TEST_F(TableCommandsTest, OnlyTheInfoBarAndTheStatusPopUpAreChildrenWithoutAPanelThatWriteNoLine)
{
    KolviEngine::GameObject* root = NewObject("Root");
    Add<TableInfoBar>(Child(root, "Bar"));
    Add<PlayerStatusPanel>(Child(root, "PopUp"));
    // A behaviour that is no panel, and none at all: both panels still to come.
    Add<PlayerStatusItem>(Child(root, "Row"));
    Child(root, "Bare");
    const GamePlatform::LogRecorder log;
    for (const char* child : {"Bar", "PopUp", "Row", "Bare"})
        EXPECT_TRUE(RegisterChildPanel(root, child, "Set-up"));
    EXPECT_FALSE(RegisterChildPanel(root, "Missing", "Set-up"));
    EXPECT_EQ(log.CountContaining("has no panel yet"), 2u);
    EXPECT_EQ(log.CountContaining("Row has no panel yet"), 1u);
    EXPECT_EQ(log.CountContaining("Bare has no panel yet"), 1u);
    EXPECT_EQ(NotifyCenter::PanelCount(), 0u);
}

TEST_F(TableCommandsTest, WithoutItsPrefabTheSetUpWritesOneLineAndStops)
{
    NewProbe("Built", "Built", {std::string(Notice::TableBuilt), std::string(Notice::RefreshSeats)});
    NotifyCenter::Post(Notice::RoomOptionsDirect);
    EXPECT_EQ(ErrorCount((std::string(TableAssetLoader::kMissingPrefabPrefix) + "LandlordTable").c_str()), 1u);
    EXPECT_TRUE(g_Heard.empty());
    EXPECT_FALSE(logic.TableRoot);
}

// The set-up first registers the start-up value under its name, 1112 rather than a fresh one's
// 100, as an ordinary line; a second set-up replaces it.
TEST_F(TableCommandsTest, TheSetUpRegistersTheStartUpValueOnceUnderItsName)
{
    EXPECT_EQ(sr::New<LandlordValueObject>()->Value, 100);
    GamePlatform::LogRecorder log;
    NotifyCenter::Post(Notice::RoomOptionsDirect);
    EXPECT_EQ(log.CountContaining("Landlord start-up"), 1u);
    const sr::Ref<LandlordValueObject> first = sr::As<LandlordValueObject>(NotifyCenter::FindObject(LandlordValueObject::kName).Get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Value, LandlordValueObject::kStartupValue);
    EXPECT_EQ(ErrorCount("Landlord start-up"), 0u);
    NotifyCenter::Post(Notice::RoomOptionsDirect);
    const sr::Ref<sr::Object> second = NotifyCenter::FindObject(LandlordValueObject::kName);
    EXPECT_TRUE(second && second.Get() != first.Get());
}
} // namespace
} // namespace Landlord

namespace Landlord
{
namespace
{
TEST_F(TableCommandsTest, TheControllersStartRunsTheRelayAndTheTableStartUntilItsEnd)
{
    NewProbe("Started", "Started", {std::string(Notice::TableStarted)});
    KolviEngine::GameObject* canvas = NewObject("Canvas");
    canvas->AddComponent<LandlordTableController>();
    RunFrames(1);
    EXPECT_TRUE(logic.HasListeners());
    EXPECT_EQ(ErrorCount((std::string(TableAssetLoader::kMissingPrefabPrefix) + "LandlordTable").c_str()), 1u);
    EXPECT_EQ(ErrorCount((std::string(TableAssetLoader::kMissingPrefabPrefix) + "LandlordSide").c_str()), 1u);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Started:TableStarted"}));
    EXPECT_TRUE(std::all_of(logic.SelectedCards.begin(), logic.SelectedCards.end(), [](uint8_t c) { return c == CardLogic::kFreeSlot; }));
    KolviEngine::Object::DestroyImmediate(canvas);
    EXPECT_FALSE(logic.HasListeners());
}

// In a room the controller's start enters the game, so the room's messages reach the relay.
TEST_F(TableCommandsTest, TheControllersStartEntersTheGameAtTheRoomConnection)
{
    SeatOwn(2);
    const sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    GameCore::RoomRecord record{};
    record.chairCount = 3;
    record.tableCount = 10;
    connection->Room = GameCore::RoomInfo::FromRecord(record);
    GameHall::GameSession::get_Instance()->set_Connection(connection);
    EXPECT_FALSE(GameController::Instance()->IsAttached());
    KolviEngine::GameObject* canvas = NewObject("Canvas");
    canvas->AddComponent<LandlordTableController>();
    RunFrames(1);
    EXPECT_TRUE(GameController::Instance()->IsAttached());
    EXPECT_EQ(GameController::Instance()->OwnChair(), 2);
    KolviEngine::Object::DestroyImmediate(canvas);
    GameHall::GameSession::get_Instance()->set_Connection(nullptr);
}
} // namespace
} // namespace Landlord
