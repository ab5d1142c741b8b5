// The result list's lines and the scene reloader in the engine: the lines register with the
// panel at start (once) and follow their toggles; the reloader loads the active scene again in
// the frame its button went down. Their required components, read as the engine reads them.
#include "Game/Games/AnimalWheel/ResultList.h"

#include <string>
#include <vector>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/AttributesTestSupport.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"
#include "UI/Controls/Toggle.h"

namespace AnimalWheel
{
namespace
{
// Stands in for three engine calls. The functions are static because they are registered as plain
// function pointers, and so what they record is static too and outlasts a test: a test empties the
// lists it reads before it starts.
struct SceneRequests
{
    // The answer to every button query until a test changes it; it does not fall back after one
    // frame as a real press would.
    static inline bool buttonDown = false;
    static inline std::vector<std::string> buttonsAsked;
    static inline std::vector<std::string> loads;

    // The name is noted before the answer, so queries answered with false are counted as well.
    static bool GetButtonDown(sr::String* name)
    {
        buttonsAsked.push_back(name->ToUtf8());
        return buttonDown;
    }
    static sr::String* ActiveSceneName(int32_t) { return sr::Autorelease(sr::String::FromUtf8("WheelTable")); }
    // Loads nothing and returns no operation. The request becomes one text: the name WheelTable
    // with index -1 and `additive` false gives "WheelTable replacing at -1". The last argument is
    // not recorded.
    static KolviEngine::AsyncOperation* LoadScene(sr::String* name, int32_t buildIndex, bool additive, bool)
    {
        loads.push_back(name->ToUtf8() + (additive ? " added" : " replacing") + " at " + std::to_string(buildIndex));
        return nullptr;
    }
};

class ResultListTest : public GameCore::SceneTest
{
protected:
    template<class T>
    static sr::Ref<T> Add(const sr::Ref<KolviEngine::GameObject>& object)
    {
        return sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
    }
    // A line on its own object beside its toggle.
    sr::Ref<AnimalListedToggle> NewLine(const char* name, sr::Ref<KolviEngine::UI::Toggle>* toggle = nullptr)
    {
        const sr::Ref<KolviEngine::GameObject> object = NewObject(name);
        // The toggle goes on before the line, since the line requires one on its own object.
        const sr::Ref<KolviEngine::UI::Toggle> own = Add<KolviEngine::UI::Toggle>(object);
        if (toggle)
            *toggle = own;
        return Add<AnimalListedToggle>(object);
    }

    // Belongs to the fixture, so the counts in one test do not include lines logged in another.
    GamePlatform::LogRecorder log;
};

TEST_F(ResultListTest, ALineRegistersOnceWithThePanelAndFollowsItsToggle)
{
    const sr::Ref<ResultListPanel> panel = Add<ResultListPanel>(NewObject("result list"));
    // The tests call `Awake` and `Start` by hand, which lets them fix the order: the panel must be
    // the live instance before a line starts, or the line finds nothing to register with.
    panel->Awake();
    ASSERT_EQ(ResultListPanel::get_Instance().Get(), panel.Get());
    sr::Ref<KolviEngine::UI::Toggle> toggle;
    const sr::Ref<AnimalListedToggle> first = NewLine("line 3", &toggle);
    const sr::Ref<AnimalListedToggle> second = NewLine("line 7");
    first->Start();
    second->Start();
    // An ASSERT, because the next two lines index into the list.
    ASSERT_EQ(panel->get_Items().Count(), 2);
    EXPECT_EQ(panel->get_Items()[0].Get(), first.Get());
    EXPECT_EQ(panel->get_Items()[1].Get(), second.Get());

    // A second start goes through the same registration, and the panel recognises the line it
    // already holds.
    first->Start();
    EXPECT_EQ(panel->get_Items().Count(), 2) << "a second addition is only logged";
    EXPECT_EQ(log.CountContaining("line 3 is listed already"), 1u);

    toggle->set_isOn(true);
    EXPECT_TRUE(first->selected);
    // The second line has a toggle of its own, so the first one's change must not reach it.
    EXPECT_FALSE(second->selected);
    toggle->set_isOn(false);
    EXPECT_FALSE(first->selected);
}

TEST_F(ResultListTest, WithoutALivePanelALineIsNotListedButStillFollowsItsToggle)
{
    const sr::Ref<KolviEngine::GameObject> gone = NewObject("old list");
    const sr::Ref<ResultListPanel> panel = Add<ResultListPanel>(gone);
    panel->Awake();
    // `panel` still holds a reference here, so the null instance below comes from the panel's
    // destruction and not from the last reference going away.
    KolviEngine::Object::DestroyImmediate(gone.Get());
    EXPECT_EQ(ResultListPanel::get_Instance(), nullptr);
    sr::Ref<KolviEngine::UI::Toggle> toggle;
    const sr::Ref<AnimalListedToggle> line = NewLine("line 1", &toggle);
    line->Start();
    EXPECT_EQ(log.CountContaining("no panel for line 1"), 1u);
    // Following the toggle does not depend on the registration: the line without a panel still
    // takes the value.
    toggle->set_isOn(true);
    EXPECT_TRUE(line->selected);
}

TEST_F(ResultListTest, TheReloaderLoadsTheActiveSceneByItsNameInTheFrameItsButtonWentDown)
{
    SceneRequests::buttonDown = false;
    SceneRequests::buttonsAsked.clear();
    SceneRequests::loads.clear();
    sr::RegisterInternalCall("KolviEngine.Input::GetButtonDown", &SceneRequests::GetButtonDown);
    sr::RegisterInternalCall("KolviEngine.SceneManagement.Scene::GetNameInternal", &SceneRequests::ActiveSceneName);
    sr::RegisterInternalCall("KolviEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", &SceneRequests::LoadScene);
    const sr::Ref<SceneReloader> reloader = Add<SceneReloader>(NewObject("reloader"));
    // With the button up the reloader asks and loads nothing; this query is the first of the two
    // names expected below.
    reloader->Update();
    EXPECT_TRUE(SceneRequests::loads.empty());
    SceneRequests::buttonDown = true;
    reloader->Update();
    EXPECT_EQ(SceneRequests::buttonsAsked, (std::vector<std::string>{SceneReloader::kReloadButton, SceneReloader::kReloadButton}));
    // The scene is requested by name, so the build index stays at -1, and it replaces the current
    // scene instead of being added to it.
    EXPECT_EQ(SceneRequests::loads, (std::vector<std::string>{"WheelTable replacing at -1"}));
}

TEST_F(ResultListTest, HoldingTheReloadButtonOverSeveralFramesReloadsOnceAndEachNewPressAgain)
{
    // The touch controls' virtual button, read against the engine's frame counter as the player
    // advances it: one frame, one update of the reloader.
    static int32_t frame = 0;
    // A static, so that the captureless lambda below can read it and still convert to a function
    // pointer; being static it also keeps its value if the test is repeated, hence the reset.
    frame = 0;
    SceneRequests::loads.clear();
    sr::RegisterInternalCall("KolviEngine.Time::get_frameCount", +[] { return frame; });
    sr::RegisterInternalCall("KolviEngine.SceneManagement.Scene::GetNameInternal", &SceneRequests::ActiveSceneName);
    sr::RegisterInternalCall("KolviEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", &SceneRequests::LoadScene);
    // From here the button is read from the virtual registry instead of the engine's input. The
    // choice outlives the test and is put back at its end.
    KolviSamples::VirtualInputRegistry::SelectBackend(KolviSamples::InputBackendKind::Touch);
    const sr::Ref<sr::String> button = sr::String::FromUtf8(SceneReloader::kReloadButton);
    const sr::Ref<SceneReloader> reloader = Add<SceneReloader>(NewObject("reloader"));
    const auto runFrames = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            // The counter moves before the update, so a press made between two runs is seen by the
            // reloader in a new frame.
            ++frame;
            reloader->Update();
        }
    };
    struct Step
    {
        const char* what;
        void (*act)(sr::String*);
        int32_t frames;
        size_t loadsAfter;
    };
    // `loadsAfter` is the running total, not the loads of one step: 1 after the first press, still
    // 1 after the release, 2 after the second press. A reloader that reacted to the held state
    // would already stand at 10 after the first step.
    const std::vector<Step> steps = {
        {"pressed and held ten frames", &KolviSamples::VirtualInputRegistry::PressButton, 10, 1},
        {"released", &KolviSamples::VirtualInputRegistry::ReleaseButton, 5, 1},
        {"pressed again and held", &KolviSamples::VirtualInputRegistry::PressButton, 8, 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act(button.Get());
        runFrames(step.frames);
        EXPECT_EQ(SceneRequests::loads.size(), step.loadsAfter);
    }
    EXPECT_EQ(SceneRequests::loads.back(), "WheelTable replacing at -1");
    // The expectations above do not leave the test when they fail, so this cleanup is reached
    // either way. Without it the touch backend and the registered button would remain for later
    // tests.
    KolviSamples::VirtualInputRegistry::ReleaseButton(button.Get());
    KolviSamples::VirtualInputRegistry::UnregisterButton(button.Get());
    KolviSamples::VirtualInputRegistry::SelectBackend(KolviSamples::InputBackendKind::Hardware);
}

TEST_F(ResultListTest, TheLineNeedsItsToggleAndTheReloaderOnlyItsPlace)
{
    // Whole lists are compared, so an additional requirement would fail as surely as a lacking
    // one. The panel's list is empty: it can be put on an object by itself.
    EXPECT_EQ(RequiredComponentTypes(sr::TypeOf<AnimalListedToggle>()), std::vector<sr::RuntimeType*>{sr::TypeOf<KolviEngine::UI::Toggle>()});
    EXPECT_EQ(RequiredComponentTypes(sr::TypeOf<SceneReloader>()), std::vector<sr::RuntimeType*>{sr::TypeOf<KolviEngine::Transform>()});
    EXPECT_EQ(RequiredComponentTypes(sr::TypeOf<ResultListPanel>()), std::vector<sr::RuntimeType*>{});
}
} // namespace
} // namespace AnimalWheel
