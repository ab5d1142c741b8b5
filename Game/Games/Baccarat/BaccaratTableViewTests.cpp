// The 3D table's view in the running engine, seated on a connection that counts what it is sent:
// the local refusals of a bet and the request, the touch passes' pace, the chip flights of own
// and other players' bets, the own-bet marks, a clear of the table and bad areas.
#include <gtest/gtest.h>

#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Game/Games/Testing/RoundReplay.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/TweenPath.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace Baccarat
{
namespace
{
using GameCore::ExpectNearVector;
// Chair of the local player: a bet posted from it counts as the own one, while kViewChair + 1,
// chair 4, plays another player.
constexpr uint8_t kViewChair = 3;
// The input stubs are captureless lambdas turned into plain function pointers, so they can read
// only globals, not fixture members. The constructor resets both values because they outlive a
// test.
inline bool g_ButtonHeld = false;
inline int32_t g_TouchCount = 0;

// Builds a seated table whose positions are easy to predict: area i stands at x = i and its slot k
// at z = k, so chip index c of area 2 rests at (2, 0, c + 1). Betting is open when a test starts.
// Tests call the view directly or post a bet event, then read the counted sends, the notice text
// and the scene objects.
class BaccaratTableViewTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratTableViewTest()
    {
        sr::RegisterInternalCall("KolviEngine.Time::get_timeSinceLevelLoad", +[] { return GameCore::g_EffectGameTime.load(); });
        g_ButtonHeld = false;
        g_TouchCount = 0;
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButton", +[](int32_t) { return g_ButtonHeld; });
        sr::RegisterInternalCall("KolviEngine.Input::get_touchCount", +[] { return g_TouchCount; });
        sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_CALL_GetTouch", +[](int32_t, KolviEngine::Touch* touch) { *touch = {}; });
        Seat();
        notice = NewHud();
        self = NewSelfPanel();
        // Gold of 100000000 covers the largest chip, 10000000, so gold refuses nothing until a
        // test fills in less.
        self->Fill("Guest", "100000000", "0", "");

        KolviEngine::GameObject* tableObject = NewObject("Table");
        for (int32_t area = 0; area < BaccaratTableView::kAreaCount; ++area)
        {
            KolviEngine::GameObject* areaObject = Child(tableObject, ("Area" + std::to_string(area)).c_str());
            areaObject->get_transform()->set_position({float(area), 0, 0});
            for (int32_t slot = 1; slot <= BaccaratTableView::kChipCount; ++slot)
                Child(areaObject, ("Slot" + std::to_string(slot)).c_str())->get_transform()->set_localPosition({0, 0, float(slot)});
        }
        Child(tableObject, BaccaratTableView::kDealerName);
        table = Add<BaccaratTableView>(tableObject);
        for (int32_t chip = 0; chip < BaccaratTableView::kChipCount; ++chip)
        {
            KolviEngine::GameObject* own = NewObject(("OwnChip" + std::to_string(chip)).c_str());
            own->get_transform()->set_position({0, 5, -5});
            // Clones of this template carry the component, which lets a test read the area and the
            // landing of a flown own chip.
            Add<BaccaratFlyingChip>(own);
            own->SetActive(false);
            table->OwnChipTemplates->Add(sr::Ref<KolviEngine::GameObject>(own));
            KolviEngine::GameObject* other = NewObject(("OtherChip" + std::to_string(chip)).c_str());
            other->SetActive(false);
            table->OtherChipTemplates->Add(sr::Ref<KolviEngine::GameObject>(other));
        }
        for (int32_t area = 0; area < 9; ++area)
        {
            table->AreaHighlights->Add(sr::Ref<KolviEngine::GameObject>(Hidden(("Highlight" + std::to_string(area)).c_str())));
            if (area < BaccaratTableView::kAreaCount)
            {
                table->OwnBetMarkers->Add(sr::Ref<KolviEngine::GameObject>(Hidden(("Marker" + std::to_string(area)).c_str())));
                table->WinMarkers->Add(sr::Ref<KolviEngine::GameObject>(Hidden(("Win" + std::to_string(area)).c_str())));
            }
        }
        KolviEngine::GameObject* spot = NewObject("Spot");
        // With a single start spot the random choice has one outcome, so the middle of another
        // player's flight can be computed.
        spot->get_transform()->set_position({0, 0, 9});
        table->OtherStartSpots->Add(spot->get_transform());
        table->CardParent = NewObject("Cards")->get_transform();
        BaccaratTableState::get_Instance().BettingOpen = true;
    }
    ~BaccaratTableViewTest() override
    {
        // The controller, the session and the current user are shared instances that outlive the
        // fixture, so each is dropped or emptied here.
        GameController::get_Instance()->Exit();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    }
    void Seat()
    {
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_UserId(7);
        me->set_TableId(1);
        me->set_ChairId(kViewChair);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        GameCore::RoomRecord record{};
        record.chairCount = 8;
        record.tableCount = 10;
        connection = sr::New<GameTables::ReplayingConnection>(GameCore::RoomInfo::FromRecord(record),
                                                               std::vector<GameTables::RoundRecording::Message>{});
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::get_Instance()->Enter();
        // Taken after Enter, so whatever entering the table sends is left out of Sent and a test
        // counts from zero.
        sentAtSeat = connection->SentCount();
    }
    KolviEngine::GameObject* Hidden(const char* name)
    {
        KolviEngine::GameObject* object = NewObject(name);
        object->SetActive(false);
        return object;
    }
    size_t Sent() const { return connection->SentCount() - sentAtSeat; }
    std::string Notice() const { return notice->get_text() ? notice->get_text()->ToUtf8() : std::string(); }
    void PostBet(uint8_t chair, int32_t area, int64_t amount)
    {
        BaccaratBetPlaced bet{};
        bet.Chair = chair;
        bet.Area = area;
        bet.Amount = amount;
        Deliver(sr::New<BaccaratBetPlacedEvent>(bet));
    }
    // Destroys what it counts, because Find gives one object per call. The removal must be
    // immediate: with a deferred one Find would return the same object again and the loop would
    // not end.
    static size_t CountNamed(const char* name)
    {
        size_t count = 0;
        while (KolviEngine::GameObject::Find(Text(name)))
        {
            KolviEngine::Object::DestroyImmediate(KolviEngine::GameObject::Find(Text(name)).Get());
            ++count;
        }
        return count;
    }

    sr::Ref<GameTables::ReplayingConnection> connection;
    size_t sentAtSeat = 0;
    KolviEngine::UI::Text* notice = nullptr;
    sr::Ref<BaccaratSelfInfoPanel> self;
    sr::Ref<BaccaratTableView> table;
};

TEST_F(BaccaratTableViewTest, AnAreaWhoseLimitCoversTheChipGetsTheRequestAndOneUnitLessTheFullNotice)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    state.SelectedChip = 3;
    // The limit equals chip 3's value, 500000, which is still enough; one less, 499999, is refused
    // below. That refusal also returns true, so a pass would go on to its next touch.
    state.AreaLimits[2] = BaccaratTableView::kChipValues[3];
    EXPECT_TRUE(table->BetOnTag("BetArea2"));
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(table->LastArea, 2);
    EXPECT_FALSE(table->BetSoundArmed) << "one bet sound per 2 s";

    state.AreaLimits[2] -= 1;
    EXPECT_TRUE(table->BetOnTag("BetArea2"));
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(Notice(), BaccaratTableView::kAreaFullNotice);
    // At 60 frames a second this is 2.1 s, just past the 2 s after which the sound is armed again.
    RunFrames(int(2.1 * 60));
    EXPECT_TRUE(table->BetSoundArmed);
}

TEST_F(BaccaratTableViewTest, TooLittleGoldEndsThePassAndTheBankerIsToldEveryTouch)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    state.SelectedChip = 1;
    std::fill(std::begin(state.AreaLimits), std::end(state.AreaLimits), int64_t(1) << 40);
    // One below chip 1's value of 10000. The later fill to exactly 10000 is enough, which leaves
    // the banker rule as the reason to refuse.
    self->Fill("Guest", "9999", "0", "");
    EXPECT_FALSE(table->BetOnTag("BetArea0"));
    EXPECT_EQ(Notice(), BaccaratTableView::kNoGoldNotice);

    self->Fill("Guest", "10000", "0", "");
    state.OwnIsBanker = true;
    for (int touch = 0; touch < 3; ++touch)
    {
        // Overwrites the notice before each touch, so finding the banker text again proves that
        // this touch showed it.
        hud->ShowNotice("other");
        EXPECT_TRUE(table->BetOnTag("BetArea1"));
        EXPECT_EQ(Notice(), BaccaratTableView::kBankerNotice) << touch;
    }
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(BaccaratTableViewTest, TagsThatNameNoAreaAndClosedBettingSendNothingSilently)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    std::fill(std::begin(state.AreaLimits), std::end(state.AreaLimits), int64_t(1) << 40);
    // Area 8 is one past the last and X is no digit. The result is still true: a touch on no area
    // is skipped and does not end the pass.
    for (const char* tag : {"BetArea8", "BetAreaX", "Floor", ""})
        EXPECT_TRUE(table->BetOnTag(tag)) << tag;
    state.BettingOpen = false;
    EXPECT_TRUE(table->BetOnTag("BetArea1"));
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(Notice(), "");
    EXPECT_EQ(BaccaratTableView::AreaForTag("BetArea7"), 7);
    // A leading zero is refused, although the digits would parse as 7.
    EXPECT_EQ(BaccaratTableView::AreaForTag("BetArea07"), -1);
}

TEST_F(BaccaratTableViewTest, HeldTouchesMakeAPassAtMostEveryFifthOfASecond)
{
    g_ButtonHeld = true;
    g_TouchCount = 1;
    std::vector<float> passes;
    float last = table->LastPassTime;
    for (int frame = 0; frame < 60; ++frame)
    {
        RunFrames(1);
        if (table->LastPassTime != last)
            passes.push_back(last = table->LastPassTime);
    }
    // Sixty frames are one second. A gap must exceed 0.2 s, which takes 12 or 13 frames, so four
    // or five passes fit, depending on when the first one falls.
    ASSERT_GE(passes.size(), 4u);
    for (size_t i = 1; i < passes.size(); ++i)
        EXPECT_GT(passes[i] - passes[i - 1], BaccaratTableView::kPassSeconds);
    EXPECT_LE(passes.size(), 5u);

    // Without the own player's name no pass runs.
    self->Fill("", "1", "0", "");
    const float before = table->LastPassTime;
    RunFrames(30);
    EXPECT_EQ(table->LastPassTime, before);
}

TEST_F(BaccaratTableViewTest, AnotherPlayersBetFliesTheChipOfItsAmountToTheSlotAndIsGoneAfterHalfASecond)
{
    // The slot follows the selected chip, not the amount, so model 5 heads for slot 1. Slot 6, at
    // (2, 0, 6), would put it at z = 7.5 at half time instead of 5.
    BaccaratTableState::get_Instance().SelectedChip = 0;
    PostBet(kViewChair + 1, 2, 5000000);
    PostBet(kViewChair + 1, 2, 2000);
    const sr::Ref<KolviEngine::GameObject> model5 = KolviEngine::GameObject::Find(Text("OtherChip5(Clone)"));
    const sr::Ref<KolviEngine::GameObject> model0 = KolviEngine::GameObject::Find(Text("OtherChip0(Clone)"));
    ASSERT_TRUE(model5 && model0);
    ExpectNearVector(model5->get_transform()->get_localScale(), {0.05f, 0.05f, 0.05f});
    // 15 frames are 0.25 s, half of the 0.5 s flight; the 20 further down bring it to about 0.58
    // s, past the end.
    RunFrames(15);
    // Halfway from the start spot (0, 0, 9) to area 2's slot of chip 0 at (2, 0, 1).
    ExpectNearVector(model5->get_transform()->get_position(), {1, 0, 5}, 0.1f);
    RunFrames(20);
    // The refs held here stay non-null after a destroy; IsTruthy tells whether the engine object
    // behind one still lives.
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(model5.Get()));
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(model0.Get()));
}

TEST_F(BaccaratTableViewTest, AnOwnChipFliesThePathOntoItsStackAFiftiethHigherPerChipOfItsKind)
{
    KolviEngine::GameObject* pathObject = NewObject("Path");
    const sr::Ref<Tweening::TweenPath> path = Add<Tweening::TweenPath>(pathObject);
    path->pathName = sr::String::FromUtf8("ChipPath2");
    for (const KolviEngine::Vector3& node : {KolviEngine::Vector3(0, 0, 0), KolviEngine::Vector3(1, 3, 0), KolviEngine::Vector3(2, 0, 0)})
        path->nodes->Add(node);
    const sr::Ref<BaccaratChipTable> chips = Add<BaccaratChipTable>(NewObject("Chips"));
    for (int32_t area = 0; area < BaccaratTableView::kAreaCount; ++area)
    {
        KolviEngine::GameObject* areaObject = NewObject(("BetArea" + std::to_string(area)).c_str());
        // A count of two under key 3, the slot number of chip index 2. At 0.02 per chip this gives
        // the landing height of 0.04.
        Add<BaccaratChipStack>(areaObject)->StackCounts->Set(3, 2);
        chips->Areas->Add(sr::Ref<KolviEngine::GameObject>(areaObject));
    }
    BaccaratTableState::get_Instance().SelectedChip = 2;

    // The amount of -5 matches no chip, yet the own chip flies: its template comes from
    // SelectedChip, here 2.
    PostBet(kViewChair, 2, -5);
    const sr::Ref<KolviEngine::GameObject> flown = KolviEngine::GameObject::Find(Text("OwnChip2(Clone)"));
    ASSERT_TRUE(flown);
    EXPECT_TRUE(flown->get_activeSelf());
    ExpectNearVector(flown->get_transform()->get_localScale(), {0.1f, 0.1f, 0.1f});
    // It starts at its template.
    ExpectNearVector(flown->get_transform()->get_position(), {0, 5, -5});
    const sr::Ref<BaccaratFlyingChip> chip = flown->GetComponent<BaccaratFlyingChip>();
    EXPECT_EQ(chip->area, 2);
    RunFrames(3 * 60);
    EXPECT_TRUE(chip->landed);
    // Slot 3 of area 2 lies at (2, 0, 3) and the stack lifts the chip to 0.04. Unlike another
    // player's chip, it stays on the table after its flight.
    ExpectNearVector(flown->get_transform()->get_position(), {2, 0.04f, 3});
    EXPECT_TRUE((*table->OwnBetMarkers)[2]->get_activeSelf());
}

TEST_F(BaccaratTableViewTest, TwoOwnBetsOnAnAreaReplayTheHighlightAndShowTheMarkerOnce)
{
    table->MarkOwnBet(4);
    EXPECT_TRUE((*table->AreaHighlights)[4]->get_activeSelf());
    EXPECT_TRUE((*table->OwnBetMarkers)[4]->get_activeSelf());
    (*table->OwnBetMarkers)[4]->SetActive(false);
    // The marker was just hidden by hand, so a second show would be noticed. BetAreas already
    // holds area 4 and keeps its one entry, while the highlight is on again.
    table->MarkOwnBet(4);
    EXPECT_FALSE((*table->OwnBetMarkers)[4]->get_activeSelf()) << "shown once a round";
    EXPECT_TRUE((*table->AreaHighlights)[4]->get_activeSelf());
    EXPECT_EQ(table->BetAreas->Count(), 1);

    (*table->WinMarkers)[6]->SetActive(true);
    KolviEngine::GameObject* card = NewObject("card17");
    card->get_transform()->SetParent(table->CardParent.Get(), false);
    KolviEngine::GameObject* kept = NewObject("Shadow");
    kept->get_transform()->SetParent(table->CardParent.Get(), false);
    table->ClearTable();
    // Destroyed objects leave at the end of a frame, so the child count is right only after one
    // has run. By then card17 is gone and Shadow, whose name lacks the card marker, remains.
    RunFrames(1);
    EXPECT_EQ(table->CardParent->get_childCount(), 1);
    EXPECT_FALSE((*table->AreaHighlights)[4]->get_activeSelf());
    EXPECT_FALSE((*table->WinMarkers)[6]->get_activeSelf());
    EXPECT_EQ(table->BetAreas->Count(), 0);
    table->MarkOwnBet(4);
    EXPECT_TRUE((*table->OwnBetMarkers)[4]->get_activeSelf()) << "a new round";
}

TEST_F(BaccaratTableViewTest, ABetOutsideTheEightAreasFliesNothingAndMarksNothing)
{
    // Chair 200 is another player and the view's chair the own one, so both kinds of bet meet a
    // bad area: 8 is one past the last, -3 is below the first.
    PostBet(200, 8, 10000);
    PostBet(kViewChair, 8, 10000);
    PostBet(kViewChair, -3, 10000);
    EXPECT_EQ(CountNamed("OtherChip2(Clone)"), 0u);
    EXPECT_EQ(table->BetAreas->Count(), 0);
    // Model numbers are not chip indexes: 1000 is chip index 0 but model 1. 500000 is a chip value
    // without a model of its own and falls back to 0, as 2000 and -1 do.
    const struct
    {
        int64_t amount;
        int32_t model;
    } cases[] = {{5000000, 5}, {2000, 0}, {1000, 1}, {10000000, 6}, {500000, 0}, {-1, 0}};
    for (const auto& entry : cases)
        EXPECT_EQ(BaccaratTableView::ChipModelForAmount(entry.amount), entry.model) << entry.amount;
}
} // namespace
} // namespace Baccarat
