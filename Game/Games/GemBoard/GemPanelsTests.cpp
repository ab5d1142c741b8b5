// The gem table's small panels in the engine: the administration panel against the scripted game
// server (what it asks when it opens, the setup only once a position was typed, texts that do not
// parse sending nothing, the player rows rebuilt from the list), the help pages, the music switch
// and typed numbers' parsing.
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/GemPanels.h"
#include "Game/Games/GemBoard/PlayerListData.h"
#include "Game/Games/GemBoard/Testing/GemSceneTest.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "UI/Testing/TestSprites.h"

namespace GemBoard
{
namespace
{
using namespace Testing;

TEST(GemTypedNumberTest, OnlyDigitsWithinTheRangeAreNumbers)
{
    const struct
    {
        const char* text;
        int64_t least, most;
        TypedNumber result;
        int64_t value;
    } cases[] = {{"", 0, 255, TypedNumber::Empty, 0},
                 {"12", 0, 255, TypedNumber::Number, 12},
                 {"256", 0, 255, TypedNumber::OutOfRange, 0},
                 {"-1", 0, 255, TypedNumber::OutOfRange, 0},
                 {"12a", 0, 255, TypedNumber::NotNumeric, 0},
                 {"-", -5, 5, TypedNumber::NotNumeric, 0},
                 {" 3", 0, 9, TypedNumber::NotNumeric, 0},
                 {"-9223372036854775808", INT64_MIN, INT64_MAX, TypedNumber::Number, INT64_MIN},
                 {"9223372036854775807", INT64_MIN, INT64_MAX, TypedNumber::Number, INT64_MAX},
                 {"9223372036854775808", INT64_MIN, INT64_MAX, TypedNumber::OutOfRange, 0},
                 {"99999999999999999999", INT64_MIN, INT64_MAX, TypedNumber::OutOfRange, 0}};
    for (const auto& c : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(ParseTyped(c.text, c.least, c.most, value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

class GemPanelsTest : public GemSceneTest
{
protected:
    GemPanelsTest()
    {
        PlayerListData::ReleaseInstance();
        sounds = NewObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds.Get());
    }
    ~GemPanelsTest() override
    {
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        PlayerListData::ReleaseInstance();
    }
    // The panel, inactive until opened, with its inputs and a row prefab of four labels.
    sr::Ref<AdminPanel> NewAdminPanel()
    {
        KolviEngine::GameObject* object = NewObject("Admin");
        object->SetActive(false);
        const sr::Ref<AdminPanel> panel = Add<AdminPanel>(object);
        panel->valueText = NewGraphic<KolviEngine::UI::Text>("Value", object);
        panel->valueInput = Add<KolviEngine::UI::InputField>(Child(object, "ValueInput"));
        panel->positionInput = Add<KolviEngine::UI::InputField>(Child(object, "Position"));
        panel->idInput = Add<KolviEngine::UI::InputField>(Child(object, "IdInput"));
        panel->valueInput2 = Add<KolviEngine::UI::InputField>(Child(object, "RecordValue"));
        panel->numberInput = Add<KolviEngine::UI::InputField>(Child(object, "Number"));
        panel->refreshButton = Add<KolviEngine::UI::Button>(Child(object, "Refresh"));
        panel->playerRowParent = Child(object, "Players")->get_transform();
        KolviEngine::GameObject* row = Child(prefabHolder, "PlayerRow");
        for (const char* name : AdminPanel::kLabelNames)
            NewGraphic<KolviEngine::UI::Text>(name, row);
        panel->playerRowPrefab = sr::Ref<KolviEngine::GameObject>(row);
        rowPrefab = row;
        return panel;
    }
    static sr::String* Typed(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    static sr::Ref<KolviEngine::UI::Text> Label(const sr::Ref<KolviEngine::Transform>& row, const char* name)
    {
        return row->Find(Typed(name))->GetComponent<KolviEngine::UI::Text>();
    }
    size_t Rows() const { return pool->SpawnedFrom(rowPrefab->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{}).size(); }
    void Deliver(const sr::Ref<GameCore::GameEvent>& event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }

    GamePlatform::PreferencesDouble preferences;
    sr::Ref<GameCore::GameSoundManager> sounds;
    KolviEngine::GameObject* rowPrefab = nullptr;
};

TEST_F(GemPanelsTest, AFreshPanelAsksAndSendsTheSetupOnlyOnceAPositionWasTyped)
{
    PeerProcess peer(GemScript({}));
    ASSERT_TRUE(Seat(peer));
    RunTableFrames(2);
    const sr::Ref<AdminPanel> panel = NewAdminPanel();
    panel->get_gameObject()->SetActive(true);
    EXPECT_FALSE(panel->refreshButton->get_interactable()) << "until the list is complete";
    EXPECT_EQ(panel->kind, 2);
    EXPECT_EQ(panel->count, 4);
    const int32_t tips = GameHall::TipPanel::ShownCount();
    panel->SendSetup();
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips + 1);
    panel->OnPositionEdited(sr::String::FromUtf8("x1"));
    panel->OnPositionEdited(sr::String::FromUtf8("300"));
    panel->OnPositionEdited(sr::String::FromUtf8(""));
    EXPECT_EQ(panel->position, -1);
    panel->SendSetup();
    panel->OnPositionEdited(sr::String::FromUtf8("12"));
    panel->SendSetup();
    panel->OnKindSelected(14);
    panel->OnCountSelected(1);
    panel->OnKindSelected(15);
    EXPECT_EQ(log.CountContaining("No gem at choice 15"), 1u);
    panel->SendSetup();
    // Texts that do not parse send nothing.
    panel->valueInput->set_text(Typed("12a"));
    panel->SendValue();
    panel->valueInput->set_text(Typed("99999999999999999999"));
    panel->SendValue();
    EXPECT_EQ(log.CountContaining("The value does not parse"), 1u);
    panel->valueInput->set_text(Typed("-5"));
    panel->SendValue();
    panel->SendRecord();
    panel->idInput->set_text(Typed("7"));
    panel->valueInput2->set_text(Typed("9"));
    panel->numberInput->set_text(Typed("3b"));
    panel->SendRecord();
    panel->SendNumber();
    panel->numberInput->set_text(Typed("513"));
    panel->SendNumber();
    // Opening again asks again.
    panel->get_gameObject()->SetActive(false);
    panel->get_gameObject()->SetActive(true);
    const std::string chair = "03";
    EXPECT_EQ(Requests(peer), (std::vector<std::pair<int32_t, std::string>>{
                                  {91, chair + "00" + "0000000000000000"},
                                  {95, "-"},
                                  {92, "0c0402"},
                                  {92, "0c0510"},
                                  {91, chair + "01" + "fbffffffffffffff"},
                                  {94, "01020000"},
                                  {91, chair + "00" + "0000000000000000"},
                                  {95, "-"}}));
}

TEST_F(GemPanelsTest, ThePlayerListRebuildsItsRowsAndAnEmptyOneReenablesRefresh)
{
    const sr::Ref<AdminPanel> panel = NewAdminPanel();
    panel->get_gameObject()->SetActive(true);
    PlayerListData::get_Instance().Entries = {{1, u"ann", 500, 11}, {0, u"bo", 20, 12}};
    Deliver(sr::New<PlayerListReadyEvent>());
    ASSERT_EQ(Rows(), 2u);
    const sr::Ref<KolviEngine::Transform> first = panel->playerRows[0];
    EXPECT_EQ(first->get_parent().Get(), panel->playerRowParent.Get());
    EXPECT_EQ(GameCore::Utf8(Label(first, "Name")->get_text().Get()), "ann");
    EXPECT_EQ(GameCore::Utf8(Label(first, "Amount")->get_text().Get()), "500");
    EXPECT_TRUE(panel->refreshButton->get_interactable());
    panel->Refresh();
    EXPECT_FALSE(panel->refreshButton->get_interactable());
    PlayerListData::get_Instance().Entries.clear();
    Deliver(sr::New<PlayerListReadyEvent>());
    EXPECT_EQ(Rows(), 0u);
    EXPECT_TRUE(panel->playerRows.empty());
    EXPECT_TRUE(panel->refreshButton->get_interactable());
    Deliver(sr::New<AdminValueEvent>(AdminValue{-42}));
    EXPECT_EQ(GameCore::Utf8(panel->valueText->get_text().Get()), "-42");
}

TEST_F(GemPanelsTest, HelpPagesStepThroughFiveAndStopAtEitherEnd)
{
    KolviEngine::GameObject* object = NewObject("Help");
    const sr::Ref<HelpPages> help = Add<HelpPages>(object);
    help->firstPage = sr::Ref<KolviEngine::GameObject>(Child(object, "First"));
    help->pageText = NewGraphic<KolviEngine::UI::Text>("Page", object);
    help->pageImage = NewGraphic<KolviEngine::UI::Image>("Image", object);
    help->nextButton = Add<KolviEngine::UI::Button>(Child(object, "Next"));
    help->previousButton = Add<KolviEngine::UI::Button>(Child(object, "Previous"));
    for (int32_t i = 0; i < 4; ++i)
        help->pageSprites->Add(KolviEngine::UI::Testing::NewSprite(4 + i, 4, 100.0f));
    help->Reset();
    EXPECT_FALSE(help->previousButton->get_interactable());
    EXPECT_FALSE(help->pageImage->get_gameObject()->get_activeSelf());
    for (int32_t i = 0; i < 3; ++i)
        help->Next();
    EXPECT_EQ(help->page, 4);
    EXPECT_TRUE(help->nextButton->get_interactable());
    help->Next();
    EXPECT_EQ(help->page, 5);
    EXPECT_EQ(help->pageImage->get_sprite().Get(), (*help->pageSprites)[3].Get());
    EXPECT_FALSE(help->nextButton->get_interactable());
    EXPECT_EQ(GameCore::Utf8(help->pageText->get_text().Get()), "5");
    help->Next();
    EXPECT_EQ(help->page, 5) << "no sixth page";
    for (int32_t i = 0; i < 3; ++i)
        help->Previous();
    EXPECT_EQ(help->page, 2);
    help->Previous();
    EXPECT_EQ(help->page, 1);
    EXPECT_TRUE(help->firstPage->get_activeSelf());
    EXPECT_FALSE(help->pageImage->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(help->previousButton->get_interactable());
    help->Previous();
    EXPECT_EQ(help->page, 1);
}

TEST_F(GemPanelsTest, TheSwitchesSetTheSoundManagersVolumes)
{
    KolviEngine::GameObject* object = NewObject("Settings");
    const sr::Ref<SettingsPanel> settings = Add<SettingsPanel>(object);
    settings->SetMusic(false);
    EXPECT_EQ(sounds->MusicVolume, 0.0f);
    settings->SetEffects(false);
    EXPECT_EQ(sounds->EffectVolume, 0.0f);
    settings->SetMusic(true);
    EXPECT_EQ(sounds->MusicVolume, 1.0f);
    settings->Close();
    EXPECT_FALSE(object->get_activeSelf());
}
} // namespace
} // namespace GemBoard
