// Bad server values at one table of real views (table view, history bar, result pieces, strip,
// scene controller and presenter), delivered through the event bus in a round's order: a free
// time naming banker chair 200, a bet answer for chair 200, a result show with slot 30 and ease
// 99, a round result with history kind 20. Each is one line, nothing else changes and the round
// goes on to its reveal, the show running to its end.
#include <cstring>
#include <string>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15HistoryBarView.h"
#include "Game/Games/Bet15/Bet15ResultPieces.h"
#include "Game/Games/Bet15/Bet15SceneController.h"
#include "Game/Games/Bet15/Bet15ScrollStrip.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/Bet15TableViewScene.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15SoundSceneTest.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
// The player sits on chair 3, so an answer for chair 5 is another player's bet, while 200 lies
// beyond the table.
constexpr uint8_t kBadInputOwnChair = 3;
constexpr uint8_t kBadInputOtherChair = 5;
constexpr uint8_t kBadChair = 200;

// Puts the real views, the state and the presenter on one event bus, so that a delivered event
// takes the same way through them as in a round. The log is the first member: it is built before
// the others and destroyed after them.
class Bet15BadInputTest : public Testing::Bet15SoundSceneTest
{
protected:
    Bet15BadInputTest()
    {
        // The bus is installed before any view is built, so that it is there for whatever looks it
        // up while components are added.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(kBadInputOwnChair);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        KolviEngine::GameObject* table = NewObject("Table");
        BuildTableView(table);
        BuildHistoryBar(table);
        BuildPieces(table);
        NewObject(Scene::Bet15Scene::kBusyNoticePath, table);
        strip = NewObject("Strip", table)->AddComponent<Scene::Bet15ScrollStrip>();
        scene = NewObject("Scene", table)->AddComponent<Scene::Bet15Scene>();
        // Enabled last, when the views it works with exist.
        presenter->OnEnable();
        state.resultSeconds = 25;
    }
    ~Bet15BadInputTest() override
    {
        // Taken down from the users to the used: the presenter and the views are switched off
        // while the bus, the user and the state still exist. The state goes last, because the
        // member state is a reference to that instance and must not be read afterwards.
        presenter->OnDisable();
        scene->get_gameObject()->SetActive(false);
        view->get_gameObject()->SetActive(false);
        GameController::get_Instance()->Exit();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        Bet15State::ReleaseInstance();
    }
    sr::Ref<KolviEngine::UI::Text> Label(KolviEngine::GameObject* parent, const std::string& name)
    {
        return NewObject(name.c_str(), parent)->AddComponent<KolviEngine::UI::Text>();
    }
    void BuildTableView(KolviEngine::GameObject* table)
    {
        KolviEngine::GameObject* object = NewObject("TableView", table);
        // Kept inactive while its labels, buttons and lists are filled in and switched on at the
        // end, so that the view becomes active only when it is complete.
        object->SetActive(false);
        Label(object, Scene::Bet15TableView::kCountdownPath);
        NewObject(Scene::Bet15TableView::kBetButton1Path, object)->AddComponent<KolviEngine::UI::Button>();
        NewObject(Scene::Bet15TableView::kBetButton2Path, object)->AddComponent<KolviEngine::UI::Button>();
        view = object->AddComponent<Scene::Bet15TableView>();
        for (size_t i = 0; i < Bet15State::kChipCount; ++i)
            view->chipButtons->Add(NewObject(("Chip" + std::to_string(i)).c_str(), object)->AddComponent<KolviEngine::UI::Button>());
        for (size_t i = 0; i < kAreaCount; ++i)
        {
            view->areaTotalTexts->Add(Label(object, "Total" + std::to_string(i)));
            view->myBetTexts->Add(Label(object, "Mine" + std::to_string(i)));
        }
        view->scoreText = Label(object, "Score");
        view->tableTotalText = Label(object, "TableTotal");
        view->queueText = Label(object, "Queue");
        view->bankerNameText = Label(object, "BankerName");
        view->bankerScoreText = Label(object, "BankerScore");
        view->betPanel = NewObject("BetPanel", object);
        view->freeAnchor = NewObject("FreeAnchor", table)->get_transform();
        view->bettingAnchor = NewObject("BettingAnchor", table)->get_transform();
        view->applyButton = NewObject("Apply", object)->AddComponent<KolviEngine::UI::Button>();
        view->leaveButton = NewObject("Leave", object)->AddComponent<KolviEngine::UI::Button>();
        object->SetActive(true);
    }
    void BuildHistoryBar(KolviEngine::GameObject* table)
    {
        KolviEngine::GameObject* object = NewObject("History", table);
        history = object->AddComponent<Scene::Bet15HistoryBar>();
        for (int32_t i = 0; i < Scene::Bet15HistoryBar::kSlotCount; ++i)
        {
            KolviEngine::GameObject* slot = NewObject(("Slot" + std::to_string(i)).c_str(), object);
            Label(slot, Scene::Bet15HistoryBar::kKindPath);
            Label(slot, Scene::Bet15HistoryBar::kValuePath);
            NewObject(Scene::Bet15HistoryBar::kNewestPath, slot);
            history->slots->Add(slot);
        }
    }
    void BuildPieces(KolviEngine::GameObject* table)
    {
        pieceSet = NewObject("Pieces", table)->AddComponent<Scene::Bet15ResultPieceSet>();
        // Eight points at x 0, 100, up to 700, with the list index as the slot number. Slot 1 is
        // therefore at 100, and slot 30 has no entry.
        for (int32_t slot = 0; slot < 8; ++slot)
        {
            KolviEngine::GameObject* point = NewObject(("Point" + std::to_string(slot)).c_str(), table);
            point->get_transform()->set_position(KolviEngine::Vector3{100.0f * float(slot), 0, 0});
            pieceSet->slotPoints->Add(point->get_transform());
        }
        // Pieces are numbered from 1, so piece 4 is pieces[3]. They are placed at -40, -80 and on
        // to the left, where no slot point lies, so a piece at home cannot be taken for one that
        // reached a slot.
        for (int32_t number = 1; number <= int32_t(kPieceCount); ++number)
        {
            KolviEngine::GameObject* object = NewObject(("Piece" + std::to_string(number)).c_str(), table);
            object->get_transform()->set_position(KolviEngine::Vector3{-40.0f * float(number), 0, 0});
            object->AddComponent<KolviEngine::Animator>();
            const sr::Ref<Scene::Bet15ResultPiece> piece = object->AddComponent<Scene::Bet15ResultPiece>();
            piece->number = number;
            pieceSet->pieces->Add(object);
            pieces.push_back(piece);
        }
        NewObject("Markers", table)->AddComponent<Scene::Bet15ResultMarkerSet>();
    }
    // Returns only when the queue is empty, so the checks after a call see the full effect of the
    // event. Event is named by the caller and Record is deduced.
    template<class Event, class Record>
    void Deliver(const Record& record)
    {
        bus->Post(sr::New<Event>(record));
        Drain();
    }
    void Drain()
    {
        // Repeats until nothing is queued, so that events posted by handlers during an Update are
        // delivered as well. A handler that posted a new event each time would keep this loop
        // running.
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    std::string Shown(KolviEngine::UI::Text* text) const { return GameCore::Utf8(text->get_text().Get()); }
    bool SlotShown(int32_t slot) const { return (*history->slots)[slot]->get_activeSelf(); }

    GamePlatform::LogRecorder log;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    Bet15State& state = Bet15State::get_Instance();
    sr::Ref<Scene::Bet15TableView> view;
    sr::Ref<Scene::Bet15HistoryBar> history;
    sr::Ref<Scene::Bet15ResultPieceSet> pieceSet;
    sr::Vector<sr::Ref<Scene::Bet15ResultPiece>> pieces;
    sr::Ref<Scene::Bet15ScrollStrip> strip;
    sr::Ref<Scene::Bet15Scene> scene;
    sr::Ref<Bet15TablePresenter> presenter = sr::New<Bet15TablePresenter>();
};

// The steps build on each other in the order of a round, so a step cannot be moved or dropped
// without changing what the later ones start from.
TEST_F(Bet15BadInputTest, EachBadValueIsOneLineAndTheRoundGoesOnToItsReveal)
{
    Bet15FreeTime free{};
    free.freeSeconds = 5;
    free.bankerChair = kBadChair;
    Deliver<Bet15FreeTimeEvent>(free);
    EXPECT_EQ(log.CountContaining("free time names banker chair 200, shown as none"), 1u);
    EXPECT_EQ(state.bankerChair, kNoChair);

    Bet15RoundStart start{};
    start.bankerChair = kNoChair;
    Deliver<Bet15RoundStartEvent>(start);
    // A good answer comes first and leaves 7000 in area 2; the bad one then carries 999 for the
    // same area, so a wrongly applied answer would show in both the state and the label.
    Bet15BetResult answer{};
    answer.chair = kBadInputOtherChair;
    answer.areaTotals[2] = 7000;
    Deliver<Bet15BetResultEvent>(answer);
    EXPECT_EQ(Shown((*view->areaTotalTexts)[2].Get()), "7000");
    answer.chair = kBadChair;
    answer.areaTotals[2] = 999;
    Deliver<Bet15BetResultEvent>(answer);
    EXPECT_EQ(log.CountContaining("bet answer for chair 200 beyond the table, left out"), 1u);
    EXPECT_EQ(state.areaTotals[2], 7000) << "the bad answer changes nothing";
    EXPECT_EQ(Shown((*view->areaTotalTexts)[2].Get()), "7000");

    Bet15ResultShow show{};
    show.pieceNumbers = 0x3B;
    // The two bad values hit different pieces: the slot 30 at index 3 belongs to piece 4, the move
    // 99 at index 0 to piece 1. Each expected line can thus be traced to one piece.
    const int32_t slots[kPieceCount] = {1, 2, 3, 30, 5, 6};
    const int32_t moves[kPieceCount] = {99, 21, 21, 21, 21, 4};
    // Copied as raw bytes, so the arrays must match the record's fields in element type and count.
    std::memcpy(show.resultSlots, slots, sizeof slots);
    std::memcpy(show.resultMoves, moves, sizeof moves);
    Deliver<Bet15ResultShowEvent>(show);
    EXPECT_EQ(state.phase, 2);
    RunFrames(60); // the show starts a second after the result
    EXPECT_EQ(log.CountContaining("piece 4: slot 30 is not a slot point, it stays"), 1u);
    EXPECT_EQ(ErrorCount("MoveTo: ease number 99.000000 eases linearly"), 1u);
    // Frames are 1/60 s, so 450 of them are 7.5 s, half of the 15 s of moves. Piece 1 goes from
    // -40 to slot 1 at 100 and should be near (-40 + 100) / 2 = 30. At about 0.16 a frame, the
    // tolerance of 2 allows some 13 frames of offset. The other 450 frames run after the reveal,
    // which therefore falls into the middle of the show.
    RunFrames(450);
    EXPECT_NEAR(pieces[0]->get_transform()->get_position().x, (pieces[0]->home.x + 100.0f) / 2, 2.0f) << "99 moves linearly";

    Bet15RoundResult result{};
    // The rows run from oldest to newest and 255 fills the unused ones, so the last result is the
    // 3 and not the bad 20 before it. With the 20 skipped, two rows remain and take slots 0 and 1.
    const uint8_t kinds[kHistoryLength] = {1, 20, 3, 255, 255, 255, 255, 255, 255, 255};
    std::memcpy(result.historyKinds, kinds, sizeof kinds);
    Deliver<Bet15RoundResultEvent>(result);
    EXPECT_EQ(state.lastResultKind, 3);
    // The result alone does not finish the round; phase 3 and the history slots are checked once
    // this separate event has been delivered.
    bus->Post(sr::New<Bet15ResultRevealEvent>());
    Drain();
    EXPECT_EQ(state.phase, 3);
    EXPECT_EQ(log.CountContaining("has kind 20"), 1u);
    EXPECT_TRUE(SlotShown(0));
    EXPECT_TRUE(SlotShown(1));
    EXPECT_FALSE(SlotShown(2)) << "kind 20 is left out, the rest shows as if it were not there";

    // The show runs to its end: 15 s of moves, 4 s of pause, then the pieces are home again.
    RunFrames(450 + 240 + 2);
    for (const sr::Ref<Scene::Bet15ResultPiece>& piece : pieces)
        GameCore::ExpectNearVector(piece->get_transform()->get_position(), piece->home);
    EXPECT_FLOAT_EQ(strip->get_transform()->get_localPosition().x, 0.0f);
    // Each bad value wrote its one line and no other piece or row was skipped.
    EXPECT_EQ(log.CountContaining("stays"), 1u);
    // Two lines hold these words: the answer for chair 200 and the history's kind 20. Counting the
    // bare words, not the full lines, also catches an unexpected third.
    EXPECT_EQ(log.CountContaining("left out"), 2u);
}
} // namespace
} // namespace Bet15
