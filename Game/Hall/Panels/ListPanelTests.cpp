// The game record list in the running engine: opening and closing, the record row made from the
// first list reply out of the built-in resources' prefab, what later replies change, and the row's
// texts and its fold-out detail, over a private bus and a fake frame clock.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "Game/Hall/Panels/ListPanel.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Game/Hall/Protocol/ListService.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"

namespace GameHall
{
namespace
{
using KolviEngine::UI::Button;
using KolviEngine::Vector3;

// 2021-03-04 05:06:07 UTC as a file time, with a fraction of a second.
constexpr int64_t kFileTime = (int64_t(1614834367) + 11644473600) * 10000000 + 1234567;

// The rows' texts are graphics, so the list runs on the hall's canvas fixture, over a private bus.
class ListPanelTest : public UI::HallUiTest
{
protected:
    ListPanelTest()
    {
        // `bus` has a member initialiser, so it exists before this body runs. It goes in first so
        // that the panel listens on the dispatcher that `Deliver` drives.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        // The entry is a copy of its prefab, so the real clone replaces the fixture's counting one.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        resources = CreateObject<ResourceManager>(kMemResource);
        SetManagerAt(kResourceManagerSlot, resources);
        prefab = NewRectObject("GameRecordEntry");
        // The copy must end at local position (0, 0, 0), so a prefab at (5, 6, 7) shows whether
        // the entry's position is really reset.
        prefab->get_transform()->set_localPosition(Vector3(5, 6, 7));
        BuildRow(prefab);

        panelObject = NewGameObject("list panel");
        // Inactive until `Open`, so that a test can fill the resources and add the component
        // before the panel is switched on.
        panelObject->SetActive(false);
        KolviEngine::GameObject* frame = Child(panelObject, "Frame");
        frame->get_transform()->set_localScale(Vector3(0, 0, 0));
        entryParent = Child(frame, "Entries");
        entryParent->get_transform()->set_localScale(Vector3(2, 2, 2));
        // The path "Frame/CloseButton" is cut after its first slash, which leaves "CloseButton"
        // for the child made under the frame. Index i keeps the order of `kButtonNames`, so 0 and
        // 1 close and 2 shares.
        for (int i = 0; i < 3; ++i)
            buttons[i] = Child(frame, std::strchr(ListPanel::kButtonNames[i], '/') + 1)->AddComponent<Button>();
    }
    // The panel is destroyed while its bus and resources are still installed; after that the slot
    // and the singleton are set to null. These and `HallView::PopupOpen` outlive the fixture, so a
    // test that ends with an open panel would otherwise pass its state on to the next one.
    ~ListPanelTest() override
    {
        if (panelObject)
            KolviEngine::Object::DestroyImmediate(panelObject);
        SetManagerAt(kResourceManagerSlot, nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        HallView::PopupOpen = false;
        sr::RunPendingFinalizers();
    }
    static KolviEngine::GameObject* Child(KolviEngine::GameObject* parent, const char* name)
    {
        KolviEngine::GameObject* child = NewGameObject(name);
        child->get_transform()->SetParent(TransformOf(parent), false);
        return child;
    }
    // `Post` is followed by `Update` so that the handlers have run when this returns, and a test
    // can assert straight after it.
    void Deliver(const sr::Ref<GameCore::GameEvent>& event)
    {
        bus->Post(event);
        bus->Update();
    }
    static sr::Ref<KolviEngine::UI::PointerEventData> Click() { return sr::New<KolviEngine::UI::PointerEventData>(nullptr); }
    float FrameScale() { return TransformOf(panelObject)->FindChild(Text("Frame"))->get_localScale().x; }

    // The row's five texts, its own button and the detail (hidden) with its four player rows;
    // without one of the rows when `missingRow` is 0 to 3.
    void BuildRow(KolviEngine::GameObject* row, int missingRow = -1)
    {
        row->AddComponent<Button>();
        for (const char* name : {GameRecordEntry::kFirstNameText, GameRecordEntry::kFirstScoreText, GameRecordEntry::kRecordText,
                                 GameRecordEntry::kRecordNumberText, GameRecordEntry::kDateText})
            Part<KolviEngine::UI::Text>(name, row);
        // The detail starts hidden to agree with the entry's `m_Expanded`, which starts false; the
        // first tap then shows it.
        KolviEngine::GameObject* detail = NewRectObject(GameRecordEntry::kDetail, row);
        detail->SetActive(false);
        for (int i = 0; i < GameRecordEntry::kDetailRowCount; ++i)
        {
            // A skipped row leaves a gap and the others keep their index: `missingRow` 2 gives
            // Player0, Player1 and Player3.
            if (i == missingRow)
                continue;
            KolviEngine::GameObject* player = NewRectObject((GameRecordEntry::kDetailRowPrefix + std::to_string(i)).c_str(), detail);
            for (const char* name : {GameRecordEntry::kRowName, GameRecordEntry::kRowScores[0], GameRecordEntry::kRowScores[1]})
                Part<KolviEngine::UI::Text>(name, player);
        }
    }
    // The text of the child at the path below the transform.
    static std::string TextAt(KolviEngine::Transform* transform, const std::string& path)
    {
        const sr::Ref<KolviEngine::Transform> child = transform->FindChild(Text(path.c_str()));
        return child ? child->GetComponent<KolviEngine::UI::Text>()->get_text()->ToUtf8() : "<none>";
    }
    static std::string RowText(KolviEngine::Transform* row, int player, const char* name)
    {
        return TextAt(row, std::string(GameRecordEntry::kDetail) + "/" + GameRecordEntry::kDetailRowPrefix +
                               std::to_string(player) + "/" + name);
    }
    // The panel made and shown, its prefab in the built-in resources or not.
    void Open(bool withPrefab = true)
    {
        if (withPrefab)
        {
            // The resource goes in under the lower-case form of the path,
            // "prefabs/hall/gamerecordentry". Each character passes through unsigned char because
            // `std::tolower` is undefined for negative values other than EOF.
            std::string path = ListPanel::kEntryPrefabPath;
            for (char& c : path)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            resources->AddResource(path, PPtr<::Object>(prefab->m_InstanceID));
        }
        panel = panelObject->AddComponent<ListPanel>();
        panelObject->SetActive(true);
    }
    // A reply with the names "<tag>0".."<tag>3", the numbers base..base+3, the text and value.
    static sr::Ref<ListEvent> Reply(const char* tag, int32_t base, uint32_t value = 7, int64_t fileTime = kFileTime)
    {
        const sr::Ref<ListEvent> event = sr::New<ListEvent>();
        event->List.First = value;
        // Just the six letters are copied, without a terminator; the text ends at the zero bytes
        // already in the new event's record. The names below rely on the same.
        std::memcpy(event->List.Text, "notice", 6);
        for (int i = 0; i < MSG_GP_S_LIST_RES::kNameCount; ++i)
        {
            // With the tag "ann" and base 40, i = 2 gives "ann2" and 42. Tag and digit together
            // must fit in `kNameLength` bytes.
            const std::string name = tag + std::to_string(i);
            std::memcpy(event->List.Names[i], name.data(), name.size());
            event->List.Numbers[i] = base + i;
        }
        event->List.FileTime = fileTime;
        return event;
    }
    static std::string Utf8(const std::u16string& text) { return sr::String::New(text)->ToUtf8(); }

    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    KolviEngine::GameObject* panelObject = nullptr;
    ResourceManager* resources = nullptr;
    KolviEngine::GameObject* prefab = nullptr;
    KolviEngine::GameObject* entryParent = nullptr;
    sr::Ref<Button> buttons[3];
    sr::Ref<ListPanel> panel;
};

TEST_F(ListPanelTest, BothCloseButtonsScaleTheFrameAwayAndHideThePanel)
{
    for (int button = 0; button < 2; ++button)
    {
        SCOPED_TRACE(button);
        // The second round switches the same panel on again instead of making another, so it also
        // checks that a closed panel reopens from scale 0 to 1.
        if (!panel)
            Open();
        else
            panelObject->SetActive(true);
        EXPECT_TRUE(HallView::PopupOpen);
        // 0.75 s is longer than the 0.5 s of `kTweenSeconds`, so the tween has ended when the
        // scale is read.
        RunSeconds(0.75f);
        EXPECT_FLOAT_EQ(FrameScale(), 1.0f);
        buttons[button]->OnPointerClick(Click().Get());
        EXPECT_TRUE(panelObject->get_activeSelf()) << "the close tween runs first";
        RunSeconds(0.75f);
        EXPECT_FALSE(panelObject->get_activeSelf());
        EXPECT_FLOAT_EQ(FrameScale(), 0.0f);
        EXPECT_FALSE(HallView::PopupOpen);
    }
}

TEST_F(ListPanelTest, TheFirstReplyMakesOneEntryUnderTheEntryParentFromThePrefab)
{
    Open();
    // 4000000000 is above the int32_t maximum of 2147483647; printed as a signed number it would
    // come out as -294967296.
    Deliver(Reply("ann", 40, 4000000000u));
    ASSERT_EQ(panel->Entries().size(), 1u);
    const sr::Ref<GameRecordEntry> entry = panel->Entries()[0];
    EXPECT_EQ(entry->Owner.Get(), panel.Get());
    const sr::Ref<KolviEngine::Transform> placed = entry->get_transform();
    EXPECT_EQ(TextAt(placed.Get(), GameRecordEntry::kFirstNameText), "ann0");
    EXPECT_EQ(TextAt(placed.Get(), GameRecordEntry::kFirstScoreText), "40");
    EXPECT_EQ(TextAt(placed.Get(), GameRecordEntry::kRecordText), "notice");
    EXPECT_EQ(TextAt(placed.Get(), GameRecordEntry::kRecordNumberText), "4000000000");
    EXPECT_EQ(TextAt(placed.Get(), GameRecordEntry::kDateText), "2021-03-04 05:06:07");

    EXPECT_EQ(placed->get_parent().Get(), TransformOf(entryParent));
    EXPECT_NE(placed->get_gameObject().Get(), prefab) << "a copy, not the prefab";
    EXPECT_NE(placed->FindChild(Text(GameRecordEntry::kDetail)).Get(), nullptr) << "the copy has the prefab's children";
    const Vector3 position = placed->get_localPosition(), scale = placed->get_localScale();
    EXPECT_EQ((std::vector<float>{position.x, position.y, position.z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ((std::vector<float>{scale.x, scale.y, scale.z}), (std::vector<float>{1, 1, 1}));
}

TEST_F(ListPanelTest, ALaterReplyShowsTheSameEntryAgainAndOnlyAddsItsNamesAndNumbers)
{
    Open();
    Deliver(Reply("ann", 40));
    const sr::Ref<GameRecordEntry> first = panel->Entries()[0];
    // Hidden by hand so that the next reply has something to undo; otherwise the later check on
    // `get_activeSelf` would pass even if nothing showed the row again.
    first->get_gameObject()->SetActive(false);
    Deliver(Reply("bob", 90));
    ASSERT_EQ(panel->Entries().size(), 1u);
    EXPECT_EQ(panel->Entries()[0].Get(), first.Get());
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(TextAt(first->get_transform().Get(), GameRecordEntry::kFirstNameText), "ann0") << "the entry keeps the first reply";
    EXPECT_EQ(TransformOf(entryParent)->get_childCount(), 1);

    std::vector<std::string> names;
    for (const std::u16string& name : panel->Names())
        names.push_back(Utf8(name));
    // A reply appends its four names and numbers at the end, so the first one keeps indexes 0 to 3
    // and the second takes 4 to 7.
    EXPECT_EQ(names, (std::vector<std::string>{"ann0", "ann1", "ann2", "ann3", "bob0", "bob1", "bob2", "bob3"}));
    EXPECT_EQ(panel->Numbers(), (std::vector<int32_t>{40, 41, 42, 43, 90, 91, 92, 93}));

    panelObject->SetActive(false);
    Deliver(Reply("cat", 0));
    EXPECT_EQ(panel->Names().size(), 8u) << "a hidden panel does not listen";
}

TEST_F(ListPanelTest, AFullLengthNameIsReadWholeAndANegativeTimeHasNoDate)
{
    Open();
    const sr::Ref<ListEvent> event = Reply("x", 1, 7, -1);
    // The whole field is filled and holds no zero byte, so the reader has to stop at the field's
    // length and not run on into what follows.
    std::memset(event->List.Names[0], 'n', MSG_GP_S_LIST_RES::kNameLength);
    Deliver(event);
    ASSERT_EQ(panel->Entries().size(), 1u);
    const sr::Ref<KolviEngine::Transform> row = panel->Entries()[0]->get_transform();
    EXPECT_EQ(TextAt(row.Get(), GameRecordEntry::kFirstNameText), std::string(MSG_GP_S_LIST_RES::kNameLength, 'n'));
    EXPECT_EQ(TextAt(row.Get(), GameRecordEntry::kDateText), "");
}

TEST_F(ListPanelTest, FileTimesBecomeTheirUtcDateAndTime)
{
    // File times count 100 ns steps from 1601, and 11644473600 s lie between that and 1970, hence
    // 116444736000000000 in the second case. The fourth is one step before 2000-02-29 00:00:00, so
    // it fails if the fraction is rounded up instead of dropped.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1601-01-01 00:00:00"},
        {116444736000000000, "1970-01-01 00:00:00"},
        {kFileTime, "2021-03-04 05:06:07"},
        {(int64_t(951782400) + 11644473600) * 10000000 - 1, "2000-02-28 23:59:59"}, // leap-day eve
        {-1, ""},
    };
    for (const auto& [fileTime, text] : cases)
        EXPECT_EQ(ListPanel::DateText(fileTime), text) << fileTime;
}

TEST_F(ListPanelTest, WithoutItsPrefabAReplyIsLoggedAndMakesNoEntry)
{
    GamePlatform::LogRecorder log;
    Open(false);
    Deliver(Reply("ann", 40));
    EXPECT_TRUE(panel->Entries().empty());
    EXPECT_EQ(log.CountContaining(ListPanel::kEntryPrefabPath), 1u);
    // The reply's names are stored even when no row can be made from it.
    EXPECT_EQ(panel->Names().size(), 4u);
}

TEST_F(ListPanelTest, ARowsTapFoldsOutTheFourPlayersOfItsOwnerAndASecondTapFoldsThemIn)
{
    Open();
    Deliver(Reply("ann", -35));
    // The second reply puts "bob0" to "bob3" at indexes 4 to 7, which the detail must leave out.
    Deliver(Reply("bob", 90));
    const sr::Ref<GameRecordEntry> entry = panel->Entries()[0];
    KolviEngine::Transform* row = entry->get_transform().Get();
    EXPECT_EQ(TextAt(row, GameRecordEntry::kFirstScoreText), "-35") << "a negative score keeps its sign";
    ASSERT_EQ(entry->get_DetailRows().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entry->get_DetailRows()[size_t(i)]->get_name()->ToUtf8(), "Player" + std::to_string(i));
    KolviEngine::GameObject* detail = row->FindChild(Text(GameRecordEntry::kDetail))->get_gameObject().Get();
    EXPECT_FALSE(entry->get_Expanded());
    EXPECT_EQ(RowText(row, 0, GameRecordEntry::kRowName), "") << "filled only when folded out";

    const sr::Ref<Button> toggle = entry->get_gameObject()->GetComponent<Button>();
    toggle->OnPointerClick(Click().Get());
    EXPECT_TRUE(entry->get_Expanded());
    EXPECT_TRUE(detail->get_activeSelf());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowText(row, i, GameRecordEntry::kRowName), "ann" + std::to_string(i)) << "the first four of the owner";
        // Both score texts carry the same number: for row 1 each reads -34.
        for (const char* score : GameRecordEntry::kRowScores)
            EXPECT_EQ(RowText(row, i, score), std::to_string(-35 + i));
    }
    toggle->OnPointerClick(Click().Get());
    EXPECT_FALSE(entry->get_Expanded());
    EXPECT_FALSE(detail->get_activeSelf());
}

TEST_F(ListPanelTest, SetDataWritesTheFiveTextsInDecimal)
{
    KolviEngine::GameObject* row = NewRectObject("row", canvas);
    BuildRow(row);
    // The entry looks up its children as it is added, so `BuildRow` must come first. It has no
    // owner here, and `SetData` works without one.
    const sr::Ref<GameRecordEntry> entry = row->AddComponent<GameRecordEntry>();
    // The last case takes both limits: negating INT32_MIN overflows an int32_t, so a conversion
    // that drops the sign first would go wrong, and UINT32_MAX would read -1 if treated as signed.
    const struct
    {
        int32_t score;
        uint32_t number;
        const char* scoreText;
        const char* numberText;
    } cases[] = {{-35, 7, "-35", "7"}, {0, 0, "0", "0"}, {INT32_MIN, UINT32_MAX, "-2147483648", "4294967295"}};
    for (const auto& c : cases)
    {
        entry->SetData(u"名字", c.score, u"第一局", c.number, "2021-03-04 05:06:07");
        KolviEngine::Transform* transform = row->get_transform().Get();
        EXPECT_EQ(TextAt(transform, GameRecordEntry::kFirstNameText), "名字");
        EXPECT_EQ(TextAt(transform, GameRecordEntry::kFirstScoreText), c.scoreText);
        EXPECT_EQ(TextAt(transform, GameRecordEntry::kRecordText), "第一局");
        EXPECT_EQ(TextAt(transform, GameRecordEntry::kRecordNumberText), c.numberText);
        EXPECT_EQ(TextAt(transform, GameRecordEntry::kDateText), "2021-03-04 05:06:07");
    }
    KolviEngine::Object::DestroyImmediate(row);
}

TEST_F(ListPanelTest, AMissingDetailRowIsLoggedAndTheOthersStillFill)
{
    GamePlatform::LogRecorder log;
    KolviEngine::GameObject* row = NewRectObject("row", canvas);
    BuildRow(row, 2);
    const sr::Ref<GameRecordEntry> entry = row->AddComponent<GameRecordEntry>();
    EXPECT_EQ(log.CountContaining("no child \"Player2\""), 1u);
    Open();
    Deliver(Reply("ann", 1));
    // This row was built by hand and not by the panel, so the test sets the owner whose names and
    // scores `FillDetail` reads.
    entry->Owner = panel;
    entry->Toggle();
    // Row 3 lies past the gap: filling must go on after index 2 and still pair row 3 with name 3,
    // not with the third name, "ann2".
    EXPECT_EQ(RowText(row->get_transform().Get(), 3, GameRecordEntry::kRowName), "ann3");
    KolviEngine::Object::DestroyImmediate(row);
}
} // namespace
} // namespace GameHall
