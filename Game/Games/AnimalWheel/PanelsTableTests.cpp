// The wheel's control, result list and exchange panels in the engine against the scripted game
// server through the real room client: each request goes out with the bytes the peer expects (the
// two forms of SubId 63 told apart by their length), and the panels' local answers: the stock
// labels' order, unparsable stock values, the exchange's most, its slider, its typed amounts and
// its field and cancel button, the bet list's rows and its slide in and out.
#include <string>
#include <vector>

#include "Game/Games/AnimalWheel/ExchangePanel.h"
#include "Game/Games/AnimalWheel/ResultControlPanelView.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/BetListPanel.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace AnimalWheel
{
namespace
{
using namespace GameTables::Testing;

// Differs from 0, the chair the other scripted user already holds.
constexpr int32_t kChair = 1;

// The empty test body makes the hall fixture a concrete class, so PanelsTableTest can hold it as a
// plain member while deriving from another fixture.
struct PanelsHallScope final : HallFixture
{
    void TestBody() override {}
};

// The table script of the shared fixture, its two players with names: "Lucky" at chair 0 and the
// player ("Me") at the chair.
std::string NamedTableScript(const std::string& gameSteps, int32_t chair)
{
    // The pieces before the name add up to 4 + 48 + 61 + 61 + 4 + 1 + 1 + 1 + 7 = 188 bytes, and
    // 61 + 782 more make 1,031. A piece that changes width shifts every field after it, so another
    // has to make up the difference.
    const auto user = [](int32_t id, const std::string& account, const std::string& name, int table, int seat, int status) {
        // The 1,031-byte room user record: the nickname 188 bytes in, 7 after the status.
        return std::vector<std::string>{I32(id),      Zeros(48), Text(61, account), Zeros(61),        Zeros(4), U8(table),
                                        U8(seat),     U8(status), Zeros(7),         Text(61, name),   Zeros(782)};
    };
    // The player joins without a seat (table and seat 255) and gets the chair from the 102/2
    // answer. The game steps run only after the 181/2 message has come. They are pasted in bare
    // before the closing brackets, so they must be a non-empty, comma-separated sequence without
    // brackets of its own.
    return "{\"time_limit\":60,\"catalogues\":[" + Quote(KOLVI_ANIMAL_WHEEL_RECORDS) + "],\"connections\":[[" +
           "{\"expect_message\":{\"main\":100,\"sub\":5}}," +
           Send({Message(100, 2, 0),
                 Message(101, 1, 0,
                         Join(user(TableSession::kUserId, "player01", "Me", 255, 255, 1),
                              user(TableSession::kOtherUserId, "other", "Lucky", TableSession::kTable, 0, 2))),
                 Message(100, 4, 0)}) +
           ",{\"expect_message\":{\"main\":102,\"sub\":2}}," +
           Send({Message(102, 2, 50, {I32(TableSession::kUserId), U8(0), U8(TableSession::kTable), U8(chair), U8(2), I32(0)})}) +
           ",{\"expect_message\":{\"main\":181,\"sub\":2}}," + gameSteps + "]]}";
}

// The animal and colour kinds of a result index.
std::pair<uint8_t, uint8_t> KindsOf(int32_t result)
{
    // Inverts ResultOf by trying its twelve pairs instead of repeating its formula, so the test
    // lines follow whatever numbering it gives.
    for (uint8_t animal = 1; animal <= 4; ++animal)
        for (uint8_t colour = 1; colour <= 3; ++colour)
            if (WheelUtil::Instance().ResultOf(animal, colour) == result)
                return {animal, colour};
    // No pair gives this index. Both loops start at 1, so the zeros cannot be taken for real
    // kinds.
    return {0, 0};
}

// Builds the control, result list and exchange panels by hand, with the child names and paths the
// panels define. Tests drive the panels through their methods or through the toggles and fields
// kept here.
class PanelsTest : public Testing::WheelSceneTest
{
protected:
    PanelsTest()
    {
        KolviEngine::GameObject* object = NewRectObject("Control");
        Add<KolviEngine::UI::Dropdown>(NewRectObject(Scene::ResultControlPanel::kTargetPath, object));
        value1 = Add<KolviEngine::UI::InputField>(NewRectObject(Scene::ResultControlPanel::kValue1Path, object));
        value2 = Add<KolviEngine::UI::InputField>(NewRectObject(Scene::ResultControlPanel::kValue2Path, object));
        KolviEngine::GameObject* stock = NewRectObject(Scene::ResultControlPanel::kStockPath, object);
        // Created in ascending order, so stockLabels[k] is the label named Stock k, which is not
        // the label of stock value k.
        for (int32_t k = 0; k < 12; ++k)
            stockLabels.push_back(Add<KolviEngine::UI::Text>(NewRectObject(("Stock" + std::to_string(k)).c_str(), stock)));
        KolviEngine::GameObject* modes = NewRectObject(Scene::ResultControlPanel::kModesPath, object);
        for (const char* name : Scene::ResultControlPanel::kModeNames)
        {
            KolviEngine::GameObject* modePanel = NewRectObject(name, modes);
            for (int32_t result = 0; result < 12; ++result)
                modeToggles.push_back(NewLine(modePanel, result));
        }
        Add<KolviEngine::UI::Button>(NewRectObject(Scene::ResultControlPanel::kSubmitPath, object));
        KolviEngine::GameObject* options = NewRectObject(Scene::ResultControlPanel::kOptionsPath, object);
        for (int32_t i = 0; i < 3; ++i)
            optionToggles.push_back(Add<KolviEngine::UI::Toggle>(NewRectObject(("Option" + std::to_string(i)).c_str(), options)));
        // Added after its children, so that everything it looks up by path exists by the time it
        // binds.
        control = Add<Scene::ResultControlPanel>(object);

        KolviEngine::GameObject* listObject = NewRectObject("ResultList");
        listPanel = Add<ResultListPanel>(listObject);
        for (int32_t result = 0; result < 12; ++result)
            listToggles.push_back(NewLine(listObject, result));

        exchange = Add<Scene::ExchangePanel>(NewRectObject("Exchange"));
        // The slider, field and labels are handed over as members, whereas the cancel button is
        // placed at the path the panel names. All of them are in place before the frame that ends
        // this constructor.
        exchange->amountSlider = Add<KolviEngine::UI::Slider>(NewRectObject("Slider", exchange->get_gameObject().Get()));
        exchange->amountInput = Add<KolviEngine::UI::InputField>(NewRectObject("Input", exchange->get_gameObject().Get()));
        exchange->amountLabels->Add(Add<KolviEngine::UI::Text>(NewRectObject("Units", exchange->get_gameObject().Get())));
        exchange->valueLabels->Add(Add<KolviEngine::UI::Text>(NewRectObject("Gold", exchange->get_gameObject().Get())));
        exchangeCancel = Add<KolviEngine::UI::Button>(NewRectObject(Scene::ExchangePanel::kCancelPath, exchange->get_gameObject().Get()));
        // One frame lets the components start before a test touches them; the request test counts
        // on the result lines having registered by then.
        RunFrames(1);
    }
    // The controller is shared, not owned by the fixture, so every test leaves the game here, even
    // one that never entered. In PanelsTableTest the session and hall members are already
    // destroyed when this runs.
    ~PanelsTest() override { GameController::get_Instance()->Exit(); }
    // Puts the toggle and its result line on one object and returns just the toggle, since ticking
    // it is all the tests do with a line.
    sr::Ref<KolviEngine::UI::Toggle> NewLine(KolviEngine::GameObject* parent, int32_t result)
    {
        KolviEngine::GameObject* lineObject = NewRectObject(("Line" + std::to_string(result)).c_str(), parent);
        const sr::Ref<KolviEngine::UI::Toggle> toggle = Add<KolviEngine::UI::Toggle>(lineObject);
        const sr::Ref<AnimalListedToggle> line = Add<AnimalListedToggle>(lineObject);
        // Set before the line's first frame, so it starts with its kinds known.
        std::tie(line->animal, line->color) = KindsOf(result);
        return toggle;
    }
    // A null text reads as an empty string, so a label never written and one that was cleared
    // compare alike.
    static std::string TextOf(KolviEngine::UI::Text* text) { return text->get_text() ? text->get_text()->ToUtf8() : ""; }
    static std::string TextOf(KolviEngine::UI::InputField* input) { return input->get_text() ? input->get_text()->ToUtf8() : ""; }

    sr::Ref<KolviEngine::UI::InputField> value1;
    sr::Ref<KolviEngine::UI::InputField> value2;
    sr::Vector<sr::Ref<KolviEngine::UI::Text>> stockLabels;
    // Twelve lines a mode panel, result r of tab t at 12 t + r.
    sr::Vector<sr::Ref<KolviEngine::UI::Toggle>> modeToggles;
    // The index is the one a submitted setting carries as its optionIndex; with none on, that byte
    // is 255.
    sr::Vector<sr::Ref<KolviEngine::UI::Toggle>> optionToggles;
    // The result list's own lines, with result r at index r.
    sr::Vector<sr::Ref<KolviEngine::UI::Toggle>> listToggles;
    sr::Ref<Scene::ResultControlPanel> control;
    sr::Ref<ResultListPanel> listPanel;
    sr::Ref<Scene::ExchangePanel> exchange;
    sr::Ref<KolviEngine::UI::Button> exchangeCancel;
};

// Covers both directions of the stock part: the values shown in the labels, and typed text that is
// either stored or refused with the field put back.
TEST_F(PanelsTest, TheStockListGoesToTheLabelsInTheirOrderAndUnparsableValuesPutTheLastOneBack)
{
    // Twelve distinct values, so two swapped labels cannot go unnoticed.
    for (size_t value = 0; value < kStockCount; ++value)
        WheelGameData::Instance().stock[value] = int64_t(1000 + value);
    control->ShowStock();
    // The labels run in rows of three with the rows reversed: value v goes to label 3 * (3 - v /
    // 3) + v % 3. Value 4 is in row 1 at place 1, so it goes to label 3 * 2 + 1 = 7.
    const int32_t labelOfValue[12] = {9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2};
    for (int32_t value = 0; value < 12; ++value)
        EXPECT_EQ(TextOf(stockLabels[size_t(labelOfValue[value])].Get()), std::to_string(1000 + value)) << value;

    // Above 2,147,483,647 on purpose: the first value must hold more than 32 bits, unlike the
    // second one below.
    control->OnValue1Edited(sr::Autorelease(sr::String::FromUtf8("9000000000")));
    EXPECT_EQ(control->stockValue1, 9000000000);
    const int32_t tipsBefore = GameHall::TipPanel::ShownCount();
    // Trailing letters, nothing at all, a sign without digits, and twenty digits, which exceed the
    // 64-bit maximum of 9223372036854775807.
    for (const char* bad : {"12ab", "", "-", "99999999999999999999"})
    {
        SCOPED_TRACE(bad);
        control->OnValue1Edited(sr::Autorelease(sr::String::FromUtf8(bad)));
        EXPECT_EQ(control->stockValue1, 9000000000);
        EXPECT_EQ(TextOf(value1.Get()), "9000000000") << "the last valid value back";
    }
    // One tip for each of the four refused texts and none for the valid one. The count is taken
    // before the second field's refusal, which would otherwise add to it.
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tipsBefore + 4);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Scene::ResultControlPanel::kBadNumberTip);
    EXPECT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
    // Past the signed 32-bit maximum, so it is refused and the field falls back to 0, the value
    // held so far.
    control->OnValue2Edited(sr::Autorelease(sr::String::FromUtf8("3000000000")));
    EXPECT_EQ(control->stockValue2, 0) << "beyond 32 bits";
    EXPECT_EQ(TextOf(value2.Get()), "0");
}

// The most is the smaller of the cap and the whole units the gold buys. 12345 / 100 gives 123 with
// 45 left over, so a cap of 50 wins and a cap of 500 does not.
TEST_F(PanelsTest, TheExchangesMostIsWhatTheGoldPaysForUpToTheCap)
{
    BetBook::Instance().SetGold(12345);
    WheelGameData::Instance().SetExchangeRate(100);
    struct Case
    {
        int32_t cap;
        int64_t most;
    } const cases[] = {{50, 50}, {500, 123}};
    for (const Case& c : cases)
    {
        WheelGameData::Instance().SetExchangeMax(c.cap);
        EXPECT_EQ(exchange->MaxAmount(), c.most) << c.cap;
    }
    // The gold and the cap of 500 still stand, so the 0 comes from the rate alone; without a check
    // the division would be by zero.
    WheelGameData::Instance().SetExchangeRate(0);
    EXPECT_EQ(exchange->MaxAmount(), 0) << "no rate, nothing to buy";
}

// With 12345 gold at rate 100 and a cap of 500 the most is 123, the number behind the amounts
// below.
TEST_F(PanelsTest, TheExchangeSliderRoundsHalvesToEvenAndTypedAmountsAreCutToTheMost)
{
    BetBook::Instance().SetGold(12345);
    WheelGameData::Instance().SetExchangeRate(100);
    WheelGameData::Instance().SetExchangeMax(500);
    // Half of 123 is 61.5; cutting off the fraction would give 61.
    exchange->amountSlider->set_value(0.5f);
    EXPECT_EQ(exchange->amount, 62) << "61.5 to the even 62";
    EXPECT_EQ(TextOf(exchange->amountInput.Get()), "62");
    // The value label shows the amount times the rate, 62 * 100.
    EXPECT_EQ(TextOf((*exchange->valueLabels)[0].Get()), "6200");

    // Text that is no amount leaves the 62 from the slider standing; a minus sign is refused and
    // does not become 0.
    for (const char* ignored : {"12a", "", "-5"})
    {
        exchange->OnInputChanged(sr::Autorelease(sr::String::FromUtf8(ignored)));
        EXPECT_EQ(exchange->amount, 62) << ignored;
    }
    // A number above the most is not refused like the texts before it: it is cut to 123 and the
    // field is rewritten.
    exchange->OnInputChanged(sr::Autorelease(sr::String::FromUtf8("999999")));
    EXPECT_EQ(exchange->amount, 123);
    EXPECT_EQ(TextOf(exchange->amountInput.Get()), "123");
    EXPECT_EQ(log.CountContaining(std::string(Scene::WheelResources::kMissingPrefix) + Scene::WheelResources::kWarningSound), 1u)
        << "the warning sound asked for (the test has no bundle)";
    exchange->OnInputChanged(sr::Autorelease(sr::String::FromUtf8("40")));
    EXPECT_EQ(exchange->amount, 40);
    // The slider follows typed amounts, here to about 0.325. That position times 123 rounds back
    // to 40, so the two agree.
    EXPECT_NEAR(exchange->amountSlider->get_value(), 40.0f / 123.0f, 1e-6f);
}

TEST_F(PanelsTest, TheBetListShowsOneRowPerAreaInTheOrderOfTheLabelsNames)
{
    KolviEngine::GameObject* object = NewRectObject("BetList");
    // Made out of order: the list sorts them by name.
    for (const int32_t area : {2, 0, 1})
        Add<KolviEngine::UI::Text>(NewRectObject(("Area" + std::to_string(area)).c_str(), object));
    const sr::Ref<Scene::BetListPanel> list = Add<Scene::BetListPanel>(object);
    EXPECT_EQ(Scene::BetListPanel::Current(), list.Get());
    // Called directly, as this test runs no frame after adding the list; the labels have to be
    // gathered before Show fills them.
    list->Prepare();
    // Both gold figures are set well above the bet of 500 before it is placed.
    BetBook::Instance().SetGold(100000);
    BetBook::Instance().SetShownGold(100000);
    BetBook::Instance().AddBet(1, 500);
    list->Show();
    std::vector<std::string> rows;
    // Name and text are joined into one string, so a single comparison checks the order of the
    // rows as well as their content.
    for (int32_t i = 0; i < list->labels->Count(); ++i)
        rows.push_back((*list->labels)[i]->get_gameObject()->get_name()->ToUtf8() + "=" + TextOf((*list->labels)[i].Get()));
    EXPECT_EQ(rows, (std::vector<std::string>{"Area0=0", "Area1=500", "Area2=0"}));
}

// Goes through the field's own text and the button's click, where the slider test calls the
// panel's handler directly, so the wiring between them is covered too.
TEST_F(PanelsTest, TextTypedIntoTheExchangesFieldSetsTheAmountAndItsCancelButtonHidesItKeepingTheAmount)
{
    BetBook::Instance().SetGold(12345);
    WheelGameData::Instance().SetExchangeRate(100);
    WheelGameData::Instance().SetExchangeMax(500);
    exchange->amountInput->set_text(sr::Autorelease(sr::String::FromUtf8("40")));
    EXPECT_EQ(exchange->amount, 40) << "the field's changes reach the panel";
    EXPECT_EQ(TextOf((*exchange->amountLabels)[0].Get()), "40");
    EXPECT_EQ(TextOf((*exchange->valueLabels)[0].Get()), "4000");
    exchange->amountInput->set_text(sr::Autorelease(sr::String::New(u"")));
    EXPECT_EQ(exchange->amount, 40) << "an emptied field changes nothing";
    exchange->amountInput->set_text(sr::Autorelease(sr::String::FromUtf8("999999")));
    EXPECT_EQ(exchange->amount, 123);
    EXPECT_EQ(TextOf(exchange->amountInput.Get()), "123");
    // Cutting the amount also rewrites the field, and that change must not ask for the sound a
    // second time.
    EXPECT_EQ(log.CountContaining(std::string(Scene::WheelResources::kMissingPrefix) + Scene::WheelResources::kWarningSound), 1u);

    exchangeCancel->get_onClick()->Invoke();
    EXPECT_FALSE(exchange->get_gameObject()->get_activeSelf());
    EXPECT_EQ(exchange->amount, 123) << "the amount stays until a reset";
    exchange->Reset();
    EXPECT_EQ(exchange->amount, 0);
    EXPECT_EQ(TextOf(exchange->amountInput.Get()), "0");
}

// The opener is a separate component on the list's object and drives the axis move beside it; the
// list has to find it, open it on Show and close it from the button.
TEST_F(PanelsTest, TheBetListsOpenerSlidesItInOnShowAndItsCloseButtonSlidesItBack)
{
    KolviEngine::GameObject* object = NewRectObject("BetList");
    // Created in reverse, so label 0 is Bet00 only if the list sorts them by name.
    for (const char* name : {"Bet01", "Bet00"})
        Add<KolviEngine::UI::Text>(NewRectObject(name, object));
    const sr::Ref<KolviEngine::UI::Button> close = Add<KolviEngine::UI::Button>(NewRectObject(Scene::BetListPanel::kClosePath, object));
    const sr::Ref<GameHall::Tweens::TweenAxisMove> move = Add<GameHall::Tweens::TweenAxisMove>(object);
    move->distance = 300;
    move->duration = 0.5f;
    Add<Scene::ToggleTweenItem>(object);
    const sr::Ref<Scene::BetListPanel> list = Add<Scene::BetListPanel>(object);
    RunFrames(1); // the item finds its tween, the list gathers its labels
    ASSERT_EQ(list->opener, object->GetComponent<Scene::ToggleTweenItem>());
    ASSERT_EQ(list->labels->Count(), 2);
    EXPECT_EQ(TextOf((*list->labels)[0].Get()), "") << "cleared until shown";
    // Taken before anything moves, as the slide is measured from this position: 300 further when
    // open, back to it when closed.
    const float closedX = object->get_transform()->get_localPosition().x;

    BetBook::Instance().SetGold(100000);
    BetBook::Instance().SetShownGold(100000);
    BetBook::Instance().AddBet(1, 500);
    list->Show();
    EXPECT_EQ(TextOf((*list->labels)[0].Get()), "0");
    EXPECT_EQ(TextOf((*list->labels)[1].Get()), "500");
    // Fifteen frames must end inside the 0.5 s slide and the twenty after them must complete it.
    // These counts depend on the duration set above and on the fixture's frame length.
    RunFrames(15);
    EXPECT_GT(object->get_transform()->get_localPosition().x, closedX) << "on its way in";
    EXPECT_LT(object->get_transform()->get_localPosition().x, closedX + 300);
    RunFrames(20);
    EXPECT_NEAR(object->get_transform()->get_localPosition().x, closedX + 300, 1e-3f);
    EXPECT_TRUE(list->opener->isOpen);

    close->get_onClick()->Invoke();
    RunFrames(35);
    EXPECT_NEAR(object->get_transform()->get_localPosition().x, closedX, 1e-3f);
    EXPECT_FALSE(list->opener->isOpen);
}

// Adds the hall and a table session to the panels, so that their requests really travel to a peer
// process.
class PanelsTableTest : public PanelsTest
{
protected:
    // Pumps the hall clients and the dispatcher before each frame, so whatever they deliver is in
    // place when that frame runs.
    void RunTableFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GameHall::PumpHallClients();
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
        }
    }

    // Declared before the session, so it is built first and destroyed after it.
    PanelsHallScope hall;
    TableSession session;
};

// The calls below must keep the order of the expected records. The panels' local effects are
// checked along the way, the bytes at the end.
TEST_F(PanelsTableTest, EachPanelsRequestGoesOutWithItsBytes)
{
    // Ten unused slots; with the two entries written beside them they fill a list of twelve.
    const std::string none = "255,255,255,255,255,255,255,255,255,255";
    // The result list packs its choices to the front, 3 and 7 before the 255s. Mode 5 instead
    // keeps a result in the slot of its own index, 0 in the first and 11 in the last. Mode 1
    // carries its single result in value and leaves all twelve slots at 255.
    const std::string script = Steps({
        ExpectRecord(69, "WheelPanelRecord", "{\"target\":0,\"open\":1}"),
        ExpectRecord(63, "WheelResultList", "{\"results\":[3,7," + none + "]}"),
        ExpectRecord(63, "ResultControlRecord", "{\"mode\":5,\"value\":0,\"optionIndex\":255,\"list\":[0," + none + ",11]}"),
        ExpectRecord(63, "ResultControlRecord", "{\"mode\":1,\"value\":4,\"optionIndex\":1,\"list\":[255," + none + ",255]}"),
        ExpectRecord(68, "WheelTargetRecord", "{\"target\":3,\"targetChair\":255}"),
        ExpectRecord(68, "WheelTargetRecord", "{\"target\":3,\"targetChair\":0}"),
        ExpectRecord(68, "WheelTargetRecord", "{\"target\":2,\"targetChair\":0}"),
        ExpectRecord(67, "WheelStockSetting", "{\"stockValue1\":5000,\"stockValue2\":7}"),
        ExpectRecord(60, "WheelExchangeRequest", "{\"amount\":62}"),
        ExpectRecord(69, "WheelPanelRecord", "{\"target\":2,\"open\":0}"),
    });
    // Drops the first and last character, the array's own brackets, because the table script
    // pastes the steps into a list it has already opened.
    PeerProcess peer(NamedTableScript(script.substr(1, script.size() - 2), kChair));
    ASSERT_TRUE(session.SeatAndEnter(peer, *GameController::get_Instance(), 4, kChair));
    RunTableFrames(30);

    control->Open();
    // Every result line registered with the list panel as it started (the control panel's too):
    // the list sends the chosen ones in their order.
    listToggles[3]->set_isOn(true);
    listToggles[7]->set_isOn(true);
    listPanel->Submit();
    EXPECT_FALSE(listPanel->get_gameObject()->get_activeSelf()) << "hidden once sent";
    // Mode 5 with results 0 and 11 chosen, before any option toggle was on.
    control->SelectMode(3);
    // Tab 3 starts at 12 * 3 = 36, so 36 and 47 are its results 0 and 11.
    modeToggles[36]->set_isOn(true);
    modeToggles[47]->set_isOn(true);
    control->Submit();
    // Mode 1 with result 4, the second option on.
    control->SelectMode(0);
    modeToggles[4]->set_isOn(true);
    // Ticked only now: the submit before this one expects 255 for no option.
    optionToggles[1]->set_isOn(true);
    control->Submit();

    // Fills the dropdown with a fixed first text and then the players by chair, Lucky at 0 and Me
    // at 1.
    control->RefreshPlayers();
    const sr::Ref<sr::List<sr::Ref<sr::String>>> names = sr::New<sr::List<sr::Ref<sr::String>>>();
    // A name that belongs to nobody at the table, to exercise the choice of a player who cannot be
    // found.
    names->Add(sr::String::FromUtf8("gone"));
    control->targetDropdown->AddOptions(names);
    std::vector<std::string> options;
    for (int32_t i = 0; i < control->targetDropdown->get_options()->Count(); ++i)
        options.push_back(GameCore::Utf8((*control->targetDropdown->get_options())[i]->get_text().Get()));
    ASSERT_EQ(options, (std::vector<std::string>{Scene::ResultControlPanel::kTargetTexts[0], "Lucky", "Me", "gone"}));
    // The unknown name sends target 3 with chair 255, Lucky the same target with chair 0, and the
    // fixed first text target 2.
    control->OnTargetChanged(3);
    control->OnTargetChanged(1);
    control->OnTargetChanged(0);

    // The edits just store their values; the one record with 5000 and 7 goes out with SendStock.
    control->OnValue1Edited(sr::Autorelease(sr::String::FromUtf8("5000")));
    control->OnValue2Edited(sr::Autorelease(sr::String::FromUtf8("7")));
    control->SendStock();

    BetBook::Instance().SetGold(12345);
    WheelGameData::Instance().SetExchangeRate(100);
    WheelGameData::Instance().SetExchangeMax(500);
    // Half of the 123 affordable units, 61.5, rounds to the 62 the request carries.
    exchange->amountSlider->set_value(0.5f);
    exchange->Confirm();
    EXPECT_FALSE(exchange->get_gameObject()->get_activeSelf());

    control->Close();
    // Closing shrinks the panel before hiding it, so the check has to wait; the frames also keep
    // the connection pumped.
    RunTableFrames(40);
    EXPECT_FALSE(control->get_gameObject()->get_activeSelf()) << "hidden once shrunk";

    // The peer is finished before its mismatches are read, so they cover the whole script.
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    std::vector<size_t> controlSizes;
    for (const auto& [sub, hex] : GameRequests(headers))
        if (sub == GameController::kResultControlSubId)
            controlSizes.push_back(hex.size() / 2);
    EXPECT_EQ(controlSizes, (std::vector<size_t>{12, 15, 15}));
}
// The demo room server tells the two forms of SubId 63 by their length and refuses any other.
TEST_F(PanelsTableTest, TheDemoServerTakesBothFormsOfTheResultSettingAndRefusesAnyOtherLength)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int32_t kWheelGameId = 105;
    PeerProcess peer("{\"demo\":{\"entry_port\":0}}");
    ASSERT_TRUE(session.SeatInRoom(peer.Port("room"), kWheelGameId, kDemoGuest, 180, 0));
    const sr::Ref<GameController> game = GameController::get_Instance();
    game->Enter();
    ASSERT_TRUE(session.RunFramesUntil([] { return WheelRoundStatus::Instance().sceneReceived; }));
    std::vector<std::string> answers;
    // The two known sizes, 15 and 12, and then 13, which lies between them and matches neither.
    for (const size_t length : {sizeof(ResultControlRecord), sizeof(WheelResultList), size_t(13)})
    {
        // Counted before sending: the first two answers have the same text, so only a higher count
        // tells a new tip from the old one.
        const int32_t shown = GameHall::TipPanel::ShownCount();
        // The same filler for every length, so the size is what sets the three requests apart.
        const std::vector<uint8_t> bytes(length, 255);
        game->SendBytes(GameController::kResultControlSubId, bytes);
        ASSERT_TRUE(session.RunFramesUntil([shown] {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            return GameHall::TipPanel::ShownCount() > shown;
        })) << length;
        answers.push_back(GameHall::TipPanel::Current().text);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{GameController::kSuccessText, GameController::kSuccessText,
                                                 std::string(GameController::kFailureText) + ": the service is unavailable"}));
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}
} // namespace
} // namespace AnimalWheel
