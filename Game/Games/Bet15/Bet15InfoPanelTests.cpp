// The info panel in the engine, driven through its buttons' clicks: it starts on page B, the page
// buttons swap pages and sizes, open and close show and hide the body, and only with the table's
// feature flag does opening also open the designate panel's child.
#include "Game/Games/Bet15/Bet15InfoPanel.h"

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
using InfoPanelUnderTest = Scene::Bet15InfoPanel;

// Builds a small table by hand: the value panel with its hidden child, the opening button, and the
// info object with its body, three buttons and two pages. The tests then click the buttons and
// read the objects' active flags and scales.
class Bet15InfoPanelTest : public GameCore::EffectTest
{
protected:
    Bet15InfoPanelTest()
    {
        KolviEngine::GameObject* table = NewObject("Table");
        KolviEngine::GameObject* values = NewObject("ValuePanel", table);
        designateChild = NewObject(AreaDesignatePanel::kChildName, values);
        designateChild->SetActive(false);
        values->AddComponent<AreaDesignatePanel>();
        open = NewObject(InfoPanelUnderTest::kOpenButtonPath, table)->AddComponent<KolviEngine::UI::Button>();
        KolviEngine::GameObject* object = NewObject("Info", table);
        // The object stays inactive while its children and the component are added and is switched
        // on last, so every path the component looks up already exists when it wakes.
        object->SetActive(false);
        root = NewObject(InfoPanelUnderTest::kRootPath, object);
        root->SetActive(false);
        for (const char* path : {InfoPanelUnderTest::kPageButtonAPath, InfoPanelUnderTest::kPageButtonBPath, InfoPanelUnderTest::kCloseButtonPath})
            NewObject(path, root)->AddComponent<KolviEngine::UI::Button>();
        for (const char* path : {InfoPanelUnderTest::kPageAPath, InfoPanelUnderTest::kPageBPath})
            NewObject(path, root)->AddComponent<KolviEngine::UI::Image>();
        info = object->AddComponent<InfoPanelUnderTest>();
        object->SetActive(true);
        // The buttons change size over kPageScaleSeconds, so frames must pass before a scale is
        // compared with its end value.
        RunFrames(10);
    }
    // The state is shared by the whole process; releasing it keeps a feature flag set in one test
    // out of the next.
    ~Bet15InfoPanelTest() override { Bet15State::ReleaseInstance(); }
    static float ScaleOf(KolviEngine::UI::Button* button) { return button->get_transform()->get_localScale().x; }

    GamePlatform::LogRecorder log;
    KolviEngine::GameObject* designateChild = nullptr;
    KolviEngine::GameObject* root = nullptr;
    sr::Ref<KolviEngine::UI::Button> open;
    sr::Ref<InfoPanelUnderTest> info;
};

TEST_F(Bet15InfoPanelTest, ItStartsOnPageBAndThePageButtonsSwapPagesAndSizes)
{
    // The body has not been opened here. activeSelf reads an object's own flag, so the page's
    // state can be checked under an inactive root.
    EXPECT_TRUE(info->pageB->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(info->pageA->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(ScaleOf(info->pageButtonB.Get()), 1.2f, 1e-4f);
    EXPECT_NEAR(ScaleOf(info->pageButtonA.Get()), 1.0f, 1e-4f);

    // Going through the click instead of calling ShowPageA also proves that the button is wired to
    // it.
    info->pageButtonA->get_onClick()->Invoke();
    RunFrames(10);
    EXPECT_TRUE(info->pageA->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(info->pageB->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(ScaleOf(info->pageButtonA.Get()), 1.2f, 1e-4f);
    EXPECT_NEAR(ScaleOf(info->pageButtonB.Get()), 1.0f, 1e-4f);
}

TEST_F(Bet15InfoPanelTest, OpeningWithoutTheFeatureShowsOnlyTheBody)
{
    open->get_onClick()->Invoke();
    // No frame runs after the click, so the body must open within the click itself.
    EXPECT_TRUE(root->get_activeSelf());
    EXPECT_FALSE(designateChild->get_activeSelf());
    info->closeButton->get_onClick()->Invoke();
    EXPECT_FALSE(root->get_activeSelf());
    EXPECT_TRUE(info->get_gameObject()->get_activeSelf()) << "the panel's own object stays, for its buttons";
}

TEST_F(Bet15InfoPanelTest, OpeningWithTheFeatureAlsoOpensTheDesignatePanel)
{
    // The flag is set after the panel woke, so this passes only if the flag is read at the moment
    // of opening.
    Bet15State::get_Instance().featureFlag = true;
    open->get_onClick()->Invoke();
    EXPECT_TRUE(root->get_activeSelf());
    EXPECT_TRUE(designateChild->get_activeSelf());
}
} // namespace
} // namespace Bet15
