// The list panel in the running engine: opening and closing, the entry made from the first list
// reply out of the built-in resources' prefab, and what later replies change, over a private bus
// and a fake frame clock.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "Game/Hall/Panels/ListPanel.h"
#include "Game/Hall/Panels/PanelTestFixture.h"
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

class ListPanelTest : public PanelEngineTest
{
protected:
    ListPanelTest()
    {
        // The entry is a copy of its prefab, so the real clone replaces the fixture's counting one.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        resources = CreateObject<ResourceManager>(kMemResource);
        SetManagerAt(kResourceManagerSlot, resources);
        prefab = NewGameObject("ListEntry");
        prefab->get_transform()->set_localPosition(Vector3(5, 6, 7));
        Child(prefab, "Label");

        panelObject = NewGameObject("list panel");
        panelObject->SetActive(false);
        KolviEngine::GameObject* frame = Child(panelObject, "Frame");
        frame->get_transform()->set_localScale(Vector3(0, 0, 0));
        entryParent = Child(frame, "Entries");
        entryParent->get_transform()->set_localScale(Vector3(2, 2, 2));
        for (int i = 0; i < 3; ++i)
            buttons[i] = Child(frame, std::strchr(ListPanel::kButtonNames[i], '/') + 1)->AddComponent<Button>();
    }
    ~ListPanelTest() override { SetManagerAt(kResourceManagerSlot, nullptr); }

    // The panel made and shown, its prefab in the built-in resources or not.
    void Open(bool withPrefab = true)
    {
        if (withPrefab)
        {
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
        std::memcpy(event->List.Text, "notice", 6);
        for (int i = 0; i < MSG_GP_S_LIST_RES::kNameCount; ++i)
        {
            const std::string name = tag + std::to_string(i);
            std::memcpy(event->List.Names[i], name.data(), name.size());
            event->List.Numbers[i] = base + i;
        }
        event->List.FileTime = fileTime;
        return event;
    }
    static std::string Utf8(const std::u16string& text) { return sr::String::New(text)->ToUtf8(); }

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
        if (!panel)
            Open();
        else
            panelObject->SetActive(true);
        EXPECT_TRUE(HallView::PopupOpen);
        RunFrames(3);
        EXPECT_FLOAT_EQ(FrameScale(), 1.0f);
        buttons[button]->OnPointerClick(Click().Get());
        EXPECT_TRUE(panelObject->get_activeSelf()) << "the close tween runs first";
        RunFrames(3);
        EXPECT_FALSE(panelObject->get_activeSelf());
        EXPECT_FLOAT_EQ(FrameScale(), 0.0f);
        EXPECT_FALSE(HallView::PopupOpen);
    }
}

TEST_F(ListPanelTest, TheFirstReplyMakesOneEntryUnderTheEntryParentFromThePrefab)
{
    Open();
    Deliver(Reply("ann", 40, 4000000000u));
    ASSERT_EQ(panel->Entries().size(), 1u);
    const sr::Ref<ListEntry> entry = panel->Entries()[0];
    EXPECT_EQ(entry->Panel.Get(), panel.Get());
    EXPECT_EQ(Utf8(entry->Name), "ann0");
    EXPECT_EQ(entry->Number, 40);
    EXPECT_EQ(Utf8(entry->Text), "notice");
    EXPECT_EQ(entry->Value, 4000000000u);
    EXPECT_EQ(entry->DateText, "2021-03-04 05:06:07");

    const sr::Ref<KolviEngine::Transform> placed = entry->get_transform();
    EXPECT_EQ(placed->get_parent().Get(), TransformOf(entryParent));
    EXPECT_NE(placed->get_gameObject().Get(), prefab) << "a copy, not the prefab";
    EXPECT_NE(placed->FindChild(Text("Label")).Get(), nullptr) << "the copy has the prefab's children";
    const Vector3 position = placed->get_localPosition(), scale = placed->get_localScale();
    EXPECT_EQ((std::vector<float>{position.x, position.y, position.z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ((std::vector<float>{scale.x, scale.y, scale.z}), (std::vector<float>{1, 1, 1}));
}

TEST_F(ListPanelTest, ALaterReplyShowsTheSameEntryAgainAndOnlyAddsItsNamesAndNumbers)
{
    Open();
    Deliver(Reply("ann", 40));
    const sr::Ref<ListEntry> first = panel->Entries()[0];
    first->get_gameObject()->SetActive(false);
    Deliver(Reply("bob", 90));
    ASSERT_EQ(panel->Entries().size(), 1u);
    EXPECT_EQ(panel->Entries()[0].Get(), first.Get());
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(first->Name), "ann0") << "the entry keeps the first reply";
    EXPECT_EQ(TransformOf(entryParent)->get_childCount(), 1);

    std::vector<std::string> names;
    for (const std::u16string& name : panel->Names())
        names.push_back(Utf8(name));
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
    std::memset(event->List.Names[0], 'n', MSG_GP_S_LIST_RES::kNameLength);
    Deliver(event);
    ASSERT_EQ(panel->Entries().size(), 1u);
    EXPECT_EQ(Utf8(panel->Entries()[0]->Name), std::string(MSG_GP_S_LIST_RES::kNameLength, 'n'));
    EXPECT_EQ(panel->Entries()[0]->DateText, "");
}

TEST_F(ListPanelTest, FileTimesBecomeTheirUtcDateAndTime)
{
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
    EXPECT_EQ(panel->Names().size(), 4u);
}

} // namespace
} // namespace GameHall
