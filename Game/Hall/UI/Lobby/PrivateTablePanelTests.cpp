// The private-table popup: the code pad, the key clamp and its price, the create view's balance
// test and the hall's creation and join answers handed to the application root.
#include <iterator>
#include <string>
#include <vector>

#include "Game/Core/Common/ComponentUtil.h"

#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/UI/Lobby/PrivateTablePanel.h"
#include "Game/Hall/UI/Login/HallLinkTestSupport.h"

namespace GameHall::UI::LinkTesting
{
namespace
{
// Builds by hand the part of the prefab's hierarchy that the panel looks up, then adds the panel
// to it. The create view gets no key field, so the tests also run the panel's paths for a missing
// widget.
class PrivateTablePanelTest : public HallLinkTest
{
protected:
    PrivateTablePanelTest()
    {
        panelObject = NewRectObject("PrivateTable", canvas);
        for (const char* view : {Names::kPrivateTableChoiceView, Names::kPrivateTableCreateView})
            NewRectObject(view, panelObject);
        KolviEngine::GameObject* join = NewRectObject(Names::kPrivateTableJoinView, panelObject);
        KolviEngine::GameObject* slots = NewRectObject("Slots", join);
        // The slots and pad keys carry plain numbers as names because the panel finds them that
        // way, and OnDigit later parses the key's name.
        for (int i = 0; i < PrivateTablePanel::kCodeLength; ++i)
            TextPart(Names::kPrivateTableCodeSlotText, NewRectObject(std::to_string(i).c_str(), slots));
        KolviEngine::GameObject* pad = NewRectObject("Pad", join);
        for (int digit = 0; digit <= 9; ++digit)
            padKeys.push_back(NewRectObject(std::to_string(digit).c_str(), pad));
        // The buttons, each under its view by the last part of its path.
        std::vector<const char*> buttons = {Names::kPrivateTableBackspaceKey, Names::kPrivateTableSubmitKey,
                                            Names::kPrivateTableJoinCloseButton, Names::kPrivateTableNextKeyButton,
                                            Names::kPrivateTablePreviousKeyButton, Names::kPrivateTableCreateButton};
        buttons.insert(buttons.end(), std::begin(Names::kPrivateTableCreateCloseButtons),
                       std::end(Names::kPrivateTableCreateCloseButtons));
        buttons.insert(buttons.end(), std::begin(Names::kPrivateTableChoiceButtons),
                       std::end(Names::kPrivateTableChoiceButtons));
        for (const char* path : buttons)
        {
            const std::string full = path;
            // Splits at the last slash: a path "A/B/C" gives the parent "A/B" and the button "C".
            // The parent is dereferenced unchecked, so its view must have been created above.
            const size_t slash = full.rfind('/');
            KolviEngine::GameObject* parent =
                panelObject->get_transform()->Find(sr::String::FromUtf8(full.substr(0, slash)).Get())->get_gameObject().Get();
            Part<KolviEngine::UI::Button>(full.substr(slash + 1).c_str(), parent);
        }
        user->set_UserId(kUserId);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        // Added last: the panel's Awake looks up the views, slots, pad keys and buttons, and it
        // wires just those that exist by then.
        panel = panelObject->AddComponent<PrivateTablePanel>();
    }
    // Destroying the panel runs its OnDestroy, which takes its listeners off the bus. The
    // catalogue is a shared instance, so its number table is emptied to keep one test's keys from
    // reaching the next.
    ~PrivateTablePanelTest() override
    {
        KolviEngine::Object::DestroyImmediate(panelObject);
        GameCore::GameCatalog::get_Instance()->SetNumbers(Numbers({}).Get(), Numbers({}).Get());
    }
    static sr::Ref<sr::Array<uint32_t>> Numbers(const std::vector<uint32_t>& values)
    {
        sr::Ref<sr::Array<uint32_t>> array = sr::Array<uint32_t>::New(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[i] = values[i];
        return array;
    }
    // Calls the handler directly with the key's object; TapKey goes through the click relay
    // instead and so covers the wiring too.
    void Type(const std::vector<int>& digits)
    {
        for (const int digit : digits)
            panel->OnDigit(padKeys[digit]);
    }
    KolviEngine::UI::Button* ButtonAt(const char* path)
    {
        return panelObject->get_transform()
            ->Find(sr::String::FromUtf8(path).Get())
            ->GetComponent<KolviEngine::UI::Button>()
            .Get();
    }
    bool ViewShown(const char* view)
    {
        return panelObject->get_transform()->Find(sr::String::FromUtf8(view).Get())->get_gameObject()->get_activeSelf();
    }
    // The panel shown with only its choice view, as the prefab opens.
    void ShowChoice()
    {
        panelObject->SetActive(true);
        // The comparison is between pointers, not text. It works because the list holds the very
        // constant it is compared with.
        for (const char* view : {Names::kPrivateTableChoiceView, Names::kPrivateTableJoinView, Names::kPrivateTableCreateView})
            panelObject->get_transform()->Find(sr::String::FromUtf8(view).Get())->get_gameObject()->SetActive(
                view == Names::kPrivateTableChoiceView);
    }
    // A tap on a pad key through the relay the panel put on it.
    void TapKey(int digit)
    {
        padKeys[digit]->GetComponent<GameCore::PointerEventRelay>()->OnPointerClick(nullptr);
    }
    // Posts to the bus and runs one step, after which the tests expect the panel's listener to
    // have reacted.
    void Deliver(const sr::Ref<GameCore::GameEvent>& event)
    {
        bus->Post(event);
        Step();
    }

    KolviEngine::GameObject* panelObject = nullptr;
    std::vector<KolviEngine::GameObject*> padKeys;
    sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
    sr::Ref<PrivateTablePanel> panel;
};

TEST_F(PrivateTablePanelTest, ASeventhDigitReplacesTheSixthAndBackspaceAtZeroChangesNothing)
{
    panel->OpenJoinView();
    panel->Backspace();
    EXPECT_EQ(panel->get_CodeLength(), 0);
    // 1 to 6 fill places 0 to 5. At length 6 the place stays at 5, so the 9 overwrites the 6 and
    // the length does not grow.
    Type({1, 2, 3, 4, 5, 6, 9});
    EXPECT_EQ(panel->get_CodeLength(), 6);
    EXPECT_EQ(panel->ComposeCode()->ToUtf8(), "123459");
    // Takes the length from 6 to 5, which makes the submit below too short. It returns with the
    // tip before closing, hence the panel still active at the end.
    panel->Backspace();
    EXPECT_EQ(panel->ComposeCode()->ToUtf8(), "12345");
    panel->SubmitCode();
    EXPECT_EQ(GameHall::TipPanel::Current().text, "请输入六位牌桌号");
    EXPECT_EQ(LinesWith("joining with code"), 0u) << "fewer than six digits send nothing";
    EXPECT_TRUE(panelObject->get_activeSelf());
}

TEST_F(PrivateTablePanelTest, TheCodeIsTheDigitsTypedSinceTheResetNotAStaleSlot)
{
    panel->OpenJoinView();
    Type({7, 7, 7, 7, 7, 7});
    panel->ResetCode();
    Type({1, 2, 3});
    // Six slots held a 7 before the reset. Three digits typed since then must give three
    // characters, with nothing left over from the other places.
    EXPECT_EQ(panel->ComposeCode()->ToUtf8(), "123");
    Type({4, 5, 6});
    panel->SubmitCode();
    // The code is kept in the panel's field and can be read after the submit has hidden the panel.
    EXPECT_EQ(panel->get_Code()->ToUtf8(), "123456");
    EXPECT_EQ(LinesWith("joining with code 123456"), 1u);
    EXPECT_FALSE(panelObject->get_activeSelf()) << "hidden by the submit";
}

TEST_F(PrivateTablePanelTest, AKeyTextAboveTheRangeIsShownAsTheHighestAndPricedAsIt)
{
    // The keys 1, 5 and 9 cost 10, 50 and 90. The two lists are paired by position.
    GameCore::GameCatalog::get_Instance()->SetNumbers(Numbers({1, 5, 9}).Get(), Numbers({10, 50, 90}).Get());
    const struct
    {
        const char* text;
        int32_t key;
        // 9 is in the table with a price of 90, yet as typed text it is clamped to 5 and costs 50.
        // 0 and -3 are raised to 1 and cost 10.
        int32_t cost;
    } cases[] = {{"9", 5, 50}, {"0", 1, 10}, {"-3", 1, 10}, {"5", 5, 50}};
    for (const auto& c : cases)
    {
        panel->OnKeyTextChanged(sr::String::FromUtf8(c.text).Get());
        EXPECT_EQ(panel->get_Key(), c.key) << c.text;
        EXPECT_EQ(panel->get_Cost(), c.cost) << c.text;
    }
    // Text changes leave keyIndex alone, so it is set here to give the steps a known start: back
    // goes (0 + 3 - 1) % 3 = 2, key 9, and forward (2 + 1) % 3 = 0, key 1.
    panel->keyIndex = 0;
    panel->PreviousKey();
    EXPECT_EQ(panel->get_Key(), 9) << "from the first key back to the last";
    panel->NextKey();
    EXPECT_EQ(panel->get_Key(), 1);
}

TEST_F(PrivateTablePanelTest, NoPointsOnlyShowATip)
{
    // This number is where the panel's points balance comes from: 0 must be refused and 3 let
    // through.
    user->set_Number16(0);
    // Hidden beforehand, so that a refusal which still opened the panel would be noticed.
    panelObject->SetActive(false);
    panel->OpenCreateView();
    EXPECT_EQ(GameHall::TipPanel::Current().text, "房卡不足，无法创建牌桌");
    EXPECT_FALSE(panelObject->get_activeSelf());
    user->set_Number16(3);
    panel->OpenCreateView();
    EXPECT_TRUE(panelObject->get_activeSelf());
    EXPECT_TRUE(panelObject->get_transform()->Find(sr::String::FromUtf8("Create").Get())->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panelObject->get_transform()->Find(sr::String::FromUtf8("Join").Get())->get_gameObject()->get_activeSelf());
}

TEST_F(PrivateTablePanelTest, TheCreationAnswersEnterTheTableTellTheRefusalOrJoinTheExistingTable)
{
    const auto answer = [](int64_t kind, const char* code) {
        const sr::Ref<KindResultEvent> event = sr::New<KindResultEvent>();
        // The kind leads, and the room 610 and the table 3 stand at indexes 2 and 3, where
        // OnCreateResult reads them.
        event->Values = {kind, 0, 610, 3, 2};
        event->Text = sr::String::FromUtf8(code);
        return event;
    };
    Deliver(answer(PrivateTablePanel::kCreated, "111111"));
    EXPECT_EQ(panel->get_Code()->ToUtf8(), "111111");
    EXPECT_EQ(GameHall::TipPanel::Current().text, "房间不存在") << "the root's entry looked for room 610";
    Deliver(answer(PrivateTablePanel::kCreationRefused, ""));
    EXPECT_EQ(GameHall::TipPanel::Current().text, "创建牌桌失败");
    // No tap is involved: the answer alone stores the code and sends the join, which the log line
    // proves.
    Deliver(answer(PrivateTablePanel::kTableExists, "222222"));
    EXPECT_EQ(panel->get_Code()->ToUtf8(), "222222");
    EXPECT_EQ(LinesWith("joining with code 222222"), 1u);

    // Its values stay empty, so the panel takes the branch that shows the text whatever the flag
    // holds.
    const sr::Ref<NoteResultEvent> refused = sr::New<NoteResultEvent>();
    refused->Text = sr::String::FromUtf8("牌桌不存在");
    Deliver(refused);
    EXPECT_EQ(GameHall::TipPanel::Current().text, "牌桌不存在");
}

TEST_F(PrivateTablePanelTest, TheButtonsAndPadKeysRunTheirOperations)
{
    // Three different keys, so that a step must change the key for the check on the next button to
    // pass.
    GameCore::GameCatalog::get_Instance()->SetNumbers(Numbers({1, 2, 3}).Get(), Numbers({10, 20, 30}).Get());
    ShowChoice();
    Click(ButtonAt(Names::kPrivateTableChoiceButtons[2]));
    EXPECT_TRUE(panelObject->get_activeSelf());
    EXPECT_TRUE(ViewShown(Names::kPrivateTableJoinView));
    EXPECT_FALSE(ViewShown(Names::kPrivateTableChoiceView));
    // Repeated digits and zeros show that a key tapped twice fills two places and that 0 counts as
    // a digit.
    for (const int digit : {4, 0, 4, 0, 4, 1})
        TapKey(digit);
    EXPECT_EQ(panel->ComposeCode()->ToUtf8(), "404041");
    Click(ButtonAt(Names::kPrivateTableBackspaceKey));
    EXPECT_EQ(panel->ComposeCode()->ToUtf8(), "40404");
    // The backspace freed the sixth place, so this 2 completes the code as 404042.
    TapKey(2);
    Click(ButtonAt(Names::kPrivateTableSubmitKey));
    EXPECT_EQ(LinesWith("joining with code 404042"), 1u);
    EXPECT_FALSE(panelObject->get_activeSelf());

    // Back to the choice the popup opens with.
    user->set_Number16(4);
    ShowChoice();
    Click(ButtonAt(Names::kPrivateTableChoiceButtons[1]));
    EXPECT_TRUE(panelObject->get_activeSelf());
    EXPECT_TRUE(ViewShown(Names::kPrivateTableCreateView));
    EXPECT_FALSE(ViewShown(Names::kPrivateTableChoiceView));
    const int32_t first = panel->get_Key();
    Click(ButtonAt(Names::kPrivateTableNextKeyButton));
    EXPECT_NE(panel->get_Key(), first);
    Click(ButtonAt(Names::kPrivateTablePreviousKeyButton));
    EXPECT_EQ(panel->get_Key(), first) << "the two step buttons go opposite ways";
    EXPECT_FALSE(panel->keyField) << "the fixture's create view has no key field";
    for (const char* closer : Names::kPrivateTableCreateCloseButtons)
    {
        // The closer before it has hidden the panel, so it is shown again to make the next check
        // mean something.
        panelObject->SetActive(true);
        Click(ButtonAt(closer));
        EXPECT_FALSE(panelObject->get_activeSelf()) << closer;
    }
    ShowChoice();
    Click(ButtonAt(Names::kPrivateTableChoiceButtons[0]));
    EXPECT_FALSE(panelObject->get_activeSelf()) << "the choice view's first button closes";
}
} // namespace
} // namespace GameHall::UI::LinkTesting
