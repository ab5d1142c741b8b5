// The settlement panel in the running engine with its prefab in the game's bundle: the counts,
// the catches' coins and the own coins it shows, its countdown on the hall's countdown text, and
// the leave question whose confirm leaves the table for the lobby.
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include <functional>
#include <string>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableControls.h"
#include "Game/Games/Fishing/SettlementPanel.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/CountdownText.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
namespace
{
int32_t g_Restarts = 0;
void CountRestart() { ++g_Restarts; }

template<class Variant>
class SettlementPanelTest : public Testing::FishSceneTest<Variant>
{
protected:
    using Panel = SettlementPanelOf<Variant>;
    static constexpr int32_t kOwnChair = 4;

    SettlementPanelTest()
    {
        KolviEngine::GameObject* prefab = this->NewObject(Panel::kPrefabName);
        prefab->SetActive(false);
        prefab->template AddComponent<SettlementClassOf<Variant>>();
        for (size_t kind = 0; kind < Variant::kSpeedTableSize; ++kind)
            AddText((Panel::kCountPrefix + std::to_string(kind) + Panel::kCountSuffix).c_str(), prefab);
        for (const char* name : {Panel::kTotalName, Panel::kCoinsName, Panel::kCountdownName})
            AddText(name, prefab);
        this->NewObject(Panel::kLeaveButtonName, prefab)->template AddComponent<KolviEngine::UI::Button>();
        this->bundle.AddPrefab(prefab);

        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(uint8_t(kOwnChair));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        ownSeat = this->AddSeat(kOwnChair, kOwnChair, {0, -4, 0}, 777);
        FishPlayerControllerOf<Variant>::Current = player.Get();

        FishManager<Variant>::Instance().myCatchCount.fill(0);
        FishConfig<Variant>::Instance().winTotal = 0;
        GameHall::UI::HallClocks::Install([this] { return realTime; }, nullptr);
        // The hall's countdown; the root's restart, whose own path the hall's tests play, counted.
        GameHall::HallInterface::InstallLive({&CountRestart, &GameHall::UI::CountdownText::StartOn});
        g_Restarts = 0;
        GameCore::ContentEnvironment environment = GameCore::ContentEnvironment::Current();
        environment.showMessage = [this](const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
            questions.push_back(text);
            confirm = std::move(ok);
            hasCancel = bool(cancel);
        };
        previous = GameCore::ContentEnvironment::Install(std::move(environment));
    }
    ~SettlementPanelTest() override
    {
        GameCore::ContentEnvironment::Install(std::move(previous));
        GameHall::HallInterface::InstallLive({});
        GameHall::UI::HallClocks::Install(nullptr, nullptr);
        FishPlayerControllerOf<Variant>::Current = nullptr;
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        FishManager<Variant>::Instance().myCatchCount.fill(0);
        FishConfig<Variant>::Instance().winTotal = 0;
    }
    void AddText(const char* name, KolviEngine::GameObject* parent)
    {
        this->NewObject(name, parent)->template AddComponent<KolviEngine::UI::Text>();
    }
    std::string TextOf(const std::string& name)
    {
        const sr::Ref<KolviEngine::Transform> child = panel->get_transform()->Find(NameText(name));
        return GameCore::Utf8(child->template GetComponent<KolviEngine::UI::Text>()->get_text().Get());
    }
    std::string CountOf(size_t kind) { return TextOf(Panel::kCountPrefix + std::to_string(kind) + Panel::kCountSuffix); }
    // Real time and frames together.
    void RunRealSeconds(float seconds)
    {
        for (int32_t frame = 0; frame < int32_t(seconds * 60); ++frame)
        {
            realTime += 1.0f / 60;
            this->RunFrames(1);
        }
    }

    float realTime = 0;
    sr::Ref<PlayerControllerClassOf<Variant>> player = sr::New<PlayerControllerClassOf<Variant>>();
    sr::Ref<SeatClassOf<Variant>> ownSeat;
    SettlementClassOf<Variant>* panel = nullptr;
    GameCore::ContentEnvironment previous;
    std::vector<std::string> questions;
    std::function<void()> confirm;
    bool hasCancel = false;
};

using SettlementVariants = ::testing::Types<FirstVariant, SecondVariant>;
TYPED_TEST_SUITE(SettlementPanelTest, SettlementVariants);

TYPED_TEST(SettlementPanelTest, ShowsEachKindsCountTheCatchesCoinsAndTheOwnSeatsCoins)
{
    this->panel = SettlementPanelOf<TypeParam>::get_Instance();
    ASSERT_TRUE(this->panel);
    EXPECT_EQ(SettlementPanelOf<TypeParam>::get_Instance(), this->panel) << "one panel";
    EXPECT_EQ(this->panel->get_transform()->get_parent().Get(), this->view->get_transform().Get());
    this->panel->Show();
    for (size_t kind = 0; kind < TypeParam::kSpeedTableSize; ++kind)
        EXPECT_EQ(this->CountOf(kind), "0") << kind;
    EXPECT_EQ(this->TextOf(SettlementPanelOf<TypeParam>::kTotalName), "0");
    EXPECT_EQ(this->TextOf(SettlementPanelOf<TypeParam>::kCoinsName), "777");

    FishManager<TypeParam>::Instance().myCatchCount[3] = 2;
    FishManager<TypeParam>::Instance().myCatchCount[TypeParam::kSpeedTableSize - 1] = 11;
    FishConfig<TypeParam>::Instance().winTotal = 5000000000;
    this->ownSeat->CoinsLabel->set_text(NameText("12x"));
    this->panel->Show();
    EXPECT_EQ(this->CountOf(3), "2");
    EXPECT_EQ(this->CountOf(TypeParam::kSpeedTableSize - 1), "11");
    EXPECT_EQ(this->CountOf(4), "0");
    EXPECT_EQ(this->TextOf(SettlementPanelOf<TypeParam>::kTotalName), "5000000000");
    EXPECT_EQ(this->TextOf(SettlementPanelOf<TypeParam>::kCoinsName), "0") << "not a number";
}

TYPED_TEST(SettlementPanelTest, ItsFifteenSecondCountdownClosesItOnceAndANewOneComesOnTheNextAsk)
{
    this->panel = SettlementPanelOf<TypeParam>::get_Instance();
    ASSERT_TRUE(this->panel);
    this->panel->Show();
    const sr::Ref<KolviEngine::GameObject> object = this->panel->get_gameObject();
    ASSERT_TRUE(this->panel->label.Get()) << "the countdown's text bound by name";
    EXPECT_EQ(this->panel->label.Get(), this->panel->get_transform()
                                            ->Find(NameText(SettlementPanelOf<TypeParam>::kCountdownName))
                                            ->template GetComponent<KolviEngine::UI::Text>()
                                            .Get());
    this->RunRealSeconds(14.5f);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(object.Get())) << "still counting";
    this->RunRealSeconds(2.5f);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(object.Get())) << "closed about 15 s after it showed";
    SettlementClassOf<TypeParam>* again = SettlementPanelOf<TypeParam>::get_Instance();
    ASSERT_TRUE(again);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(again));
    EXPECT_NE(again->get_gameObject().Get(), object.Get());
}

TYPED_TEST(SettlementPanelTest, ItsLeaveButtonAsksAndTheConfirmLeavesTheTableForTheLobbyOnce)
{
    this->panel = SettlementPanelOf<TypeParam>::get_Instance();
    ASSERT_TRUE(this->panel);
    const sr::Ref<KolviEngine::Transform> button =
        this->panel->get_transform()->Find(NameText(SettlementPanelOf<TypeParam>::kLeaveButtonName));
    button->template GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    ASSERT_EQ(this->questions, std::vector<std::string>{SettlementPanelOf<TypeParam>::kConfirmText});
    EXPECT_FALSE(this->hasCancel) << "one button";
    EXPECT_EQ(g_Restarts, 0) << "only the confirm leaves";
    ASSERT_TRUE(this->confirm);
    this->confirm();
    EXPECT_EQ(g_Restarts, 1);
}

TYPED_TEST(SettlementPanelTest, TheTablesLeaveButtonShowsThePanelAndDoesNotLeave)
{
    FishManager<TypeParam>::Instance().myCatchCount[2] = 4;
    const sr::Ref<TableControlsClassOf<TypeParam>> controls = sr::New<TableControlsClassOf<TypeParam>>();
    controls->view = this->view;
    controls->OnLeave();
    this->panel = SettlementPanelOf<TypeParam>::get_Instance();
    ASSERT_TRUE(this->panel);
    EXPECT_TRUE(this->panel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(this->CountOf(2), "4") << "shown with the catches";
    EXPECT_EQ(g_Restarts, 0);
    EXPECT_TRUE(this->questions.empty());
}

TYPED_TEST(SettlementPanelTest, WithoutTheTableViewThereIsNoPanelAndOneLine)
{
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    FishTableViewOf<TypeParam>* view = FishTableViewOf<TypeParam>::Current;
    FishTableViewOf<TypeParam>::Current = nullptr;
    EXPECT_FALSE(SettlementPanelOf<TypeParam>::get_Instance());
    EXPECT_EQ(errors.CountContaining("no settlement panel"), 1u);
    FishTableViewOf<TypeParam>::Current = view;
}
} // namespace
} // namespace Fishing
