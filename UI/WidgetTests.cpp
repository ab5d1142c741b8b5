// The widget layer's least forms in the running engine: the current event system and its module
// list, the input modules' option, the button's click and interactable flag, and the text's
// change marking, and the image's sprite and native size over real sprites.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "UI/Controls/Button.h"
#include "UI/Events/InputModules.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/LayoutGroup.h"
#include "UI/Layout/LayoutRebuilder.h"
#include "UI/Testing/TestSprites.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

// Both reflected test classes and the fixture's constructor use this one name, so the classes
// belong to the assembly the fixture is given.
constexpr const char* kWidgetTestAssembly = "WidgetTests.dll";

// A module that writes what the event system asks of it: U(pdate), A(ctivate), D(eactivate),
// P(rocess), each followed by its name.
class RecordingModule : public BaseInputModule
{
    KV_CLASS(RecordingModule, BaseInputModule)
public:
    // Owned by the test, and null means write nothing. The fixture destroys the modules after the
    // test body has ended, so a test sets this back to null before its string goes out of scope.
    std::string* log = nullptr;
    char name = '?';
    bool supported = true;
    bool asks = false;

    void UpdateModule() override { Write('U'); }
    bool IsModuleSupported() override { return supported; }
    // The base's own condition still counts: asking has no effect while the base refuses.
    bool ShouldActivateModule() override { return BaseInputModule::ShouldActivateModule() && asks; }
    void ActivateModule() override { Write('A'); }
    void DeactivateModule() override { Write('D'); }
    void Process() override { Write('P'); }

private:
    void Write(char what)
    {
        // Each entry is three characters, such as "Ua " for an update of module a, so a whole
        // frame reads as one string.
        if (log)
            *log += std::string{what, name, ' '};
    }
};
KV_REFLECT(RecordingModule, "Tests", "RecordingModule", kWidgetTestAssembly) {}

// Gives the set-property template an enumeration to work on.
enum class TestCorner
{
    UpperLeft,
    LowerRight
};

// A group whose setters are the base's set-property, one field of each kind the groups have; it
// counts the rebuilds that arrange it.
class TestLayoutGroup : public LayoutGroup
{
    KV_CLASS(TestLayoutGroup, LayoutGroup)
public:
    // Only the horizontal pass adds to it, so a rebuild that runs both passes counts once.
    int32_t arranged = 0;
    void CalculateLayoutInputVertical() override {}
    void SetLayoutHorizontal() override { ++arranged; }
    void SetLayoutVertical() override {}

    // These starting values matter to the layout group test, whose "same value" steps set false,
    // 0, a zero vector and null over them.
    bool expand = false;
    int32_t count = 0;
    float spacing = 0;
    TestCorner corner = TestCorner::UpperLeft;
    Vector2 cellSize;
    sr::Ref<sr::String> padding;

    // Each setter only forwards to the base's template, which decides whether the value differs,
    // stores it and asks for the rebuild. The tests therefore exercise the template and not code
    // of this class.
    void SetExpand(bool value) { SetProperty(expand, value); }
    void SetCount(int32_t value) { SetProperty(count, value); }
    void SetSpacing(float value) { SetProperty(spacing, value); }
    void SetCorner(TestCorner value) { SetProperty(corner, value); }
    void SetCellSize(Vector2 value) { SetProperty(cellSize, value); }
    void SetPadding(sr::Ref<sr::String> value) { SetProperty(padding, std::move(value)); }
};
KV_REFLECT(TestLayoutGroup, "Tests", "TestLayoutGroup", kWidgetTestAssembly) {}

namespace {

using Testing::NewSprite;

class WidgetTest : public Testing::UITest
{
protected:
    WidgetTest() : UITest(kWidgetTestAssembly) {}
    // Builds the event data a pointer click would carry. The current event system may be null
    // here: the button test makes none.
    static sr::Ref<PointerEventData> Click(InputButton button)
    {
        sr::Ref<PointerEventData> data = sr::New<PointerEventData>(EventSystem::get_current());
        data->button = button;
        return data;
    }
};

// Enabling a second system does not displace the first, and disabling the current one leaves no
// current system at all.
TEST_F(WidgetTest, TheFirstEnabledEventSystemStaysCurrentUntilItIsDisabled)
{
    const sr::Ref<EventSystem> first = NewComponent<EventSystem>("first");
    const sr::Ref<EventSystem> second = NewComponent<EventSystem>("second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(EventSystem::get_current().Get(), first.Get());
    EXPECT_TRUE(first->get_sendNavigationEvents());
    EXPECT_EQ(first->get_pixelDragThreshold(), 5);

    first->set_enabled(false);
    EXPECT_FALSE(EventSystem::get_current()) << "nothing picks the other system";
    // The second system was enabled all along, so it must be turned off and on again to go through
    // enabling once more. With no current system left, it then takes the place.
    second->set_enabled(false);
    second->set_enabled(true);
    EXPECT_EQ(EventSystem::get_current().Get(), second.Get());
}

// The modules register themselves with the system on their own object, and the list follows their
// enabled state.
TEST_F(WidgetTest, AnEventSystemListsTheActiveModulesOfItsObjectInComponentOrder)
{
    GameObject* object = NewObject("events");
    const sr::Ref<EventSystem> system = object->AddComponent<EventSystem>();
    const sr::Ref<StandaloneInputModule> standalone = object->AddComponent<StandaloneInputModule>();
    const sr::Ref<TouchInputModule> touch = object->AddComponent<TouchInputModule>();
    ASSERT_TRUE(standalone && touch);
    EXPECT_EQ(standalone->get_eventSystem().Get(), system.Get());
    // Copies the list into plain pointers at each call, so the same lambda shows the state before
    // and after a module is disabled.
    const auto modules = [&system]() {
        std::vector<BaseInputModule*> list;
        for (int32_t i = 0; i < system->SystemInputModules().Count(); ++i)
            list.push_back(system->SystemInputModules()[i].Get());
        return list;
    };
    EXPECT_EQ(modules(), (std::vector<BaseInputModule*>{standalone.Get(), touch.Get()}));
    EXPECT_FALSE(standalone->ShouldActivateModule()) << "no input asks for it";
    standalone->set_forceModuleActive(true);
    EXPECT_TRUE(standalone->ShouldActivateModule());

    // The forced option is still on at this point, so the refusal below comes from the module
    // being disabled.
    standalone->set_enabled(false);
    EXPECT_EQ(modules(), std::vector<BaseInputModule*>{touch.Get()});
    EXPECT_FALSE(standalone->ShouldActivateModule());
}

TEST_F(WidgetTest, ForceModuleActiveIsOneOptionUnderBothNames)
{
    const sr::Ref<StandaloneInputModule> standalone = NewComponent<StandaloneInputModule>("standalone");
    const sr::Ref<TouchInputModule> touch = NewComponent<TouchInputModule>("touch");
    EXPECT_FALSE(standalone->get_forceModuleActive());
    EXPECT_FALSE(touch->get_forceModuleActive());
    // Each module is set through the current name and read back through the older one; the touch
    // module is then also written through the older name and read through the current one, which
    // covers both directions.
    standalone->set_forceModuleActive(true);
    touch->set_forceModuleActive(true);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The older names are marked deprecated, so the warning is silenced around just these calls.
    EXPECT_TRUE(standalone->get_allowActivationOnMobileDevice());
    EXPECT_TRUE(touch->get_allowActivationOnStandalone());
    touch->set_allowActivationOnStandalone(false);
#pragma GCC diagnostic pop
    EXPECT_FALSE(touch->get_forceModuleActive());
}

TEST_F(WidgetTest, OnlyALeftClickOnAnActiveInteractableButtonRunsItsListenersInOrder)
{
    const sr::Ref<Button> button = NewComponent<Button>("button");
    std::vector<int> calls;
    // The label is captured by value because the loop variable is gone by the time the listener
    // runs; the list is captured by reference so that the test sees the calls.
    for (int label : {1, 2})
        button->get_onClick()->AddListener(EngineAction<>::FromLambda([&calls, label] { calls.push_back(label); }));

    struct Case
    {
        const char* what;
        bool interactable, enabled;
        InputButton button;
        std::vector<int> expected;
    };
    // The first row meets every condition and expects both listeners in the order they were added.
    // Each other row breaks exactly one condition and expects no call.
    const Case cases[] = {
        {"left click", true, true, InputButton::Left, {1, 2}},
        {"right click", true, true, InputButton::Right, {}},
        {"middle click", true, true, InputButton::Middle, {}},
        {"not interactable", false, true, InputButton::Left, {}},
        {"disabled", true, false, InputButton::Left, {}},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        // Both flags are set for every row, so the "disabled" row does not inherit the false
        // interactable flag of the row before it.
        button->set_interactable(c.interactable);
        button->set_enabled(c.enabled);
        button->OnPointerClick(Click(c.button).Get());
        EXPECT_EQ(calls, c.expected) << c.what;
    }
    // A null argument must be accepted without being read.
    button->OnPointerClick(nullptr); // no event data, no click
}

// The selection is dropped when the flag goes from off to on, not when it goes off, and only if
// the control is the selected one.
TEST_F(WidgetTest, MakingTheSelectedControlInteractableAgainClearsTheSelection)
{
    const sr::Ref<EventSystem> system = NewComponent<EventSystem>("events");
    const sr::Ref<Button> selected = NewComponent<Button>("selected");
    const sr::Ref<Button> other = NewComponent<Button>("other");
    system->SetSelectedGameObject(selected->get_gameObject());

    // The same off and on change on an unselected control comes first, to show that it leaves the
    // selection alone.
    other->set_interactable(false);
    other->set_interactable(true);
    EXPECT_EQ(system->get_currentSelectedGameObject(), selected->get_gameObject()) << "another control's flag";
    selected->set_interactable(false);
    EXPECT_EQ(system->get_currentSelectedGameObject(), selected->get_gameObject()) << "turning off keeps it";
    selected->set_interactable(true);
    EXPECT_FALSE(system->get_currentSelectedGameObject());
    EXPECT_TRUE(selected->IsInteractable());
}

TEST_F(WidgetTest, ATextMarksOnlyRealChangesAndClearsToTheEmptyText)
{
    const sr::Ref<UI::Text> text = NewComponent<UI::Text>("label");
    std::string marks;
    // The callbacks are kept in variables because unregistering takes the same object that was
    // registered.
    const sr::Ref<DirtyCallback> layout = DirtyCallback::FromLambda([&marks] { marks += 'L'; });
    const sr::Ref<DirtyCallback> geometry = DirtyCallback::FromLambda([&marks] { marks += 'G'; });
    text->RegisterDirtyLayoutCallback(layout.Get());
    text->RegisterDirtyVerticesCallback(geometry.Get());

    struct Case
    {
        const char* value; // null: no text at all
        const char* shown;
        const char* expectedMarks;
    };
    // The rows run in order on one text, each starting from the value the last one left. Null over
    // the initial empty text marks nothing, "ab" marks geometry and then layout, "ab" again marks
    // nothing, and null over "cd" marks geometry alone. Reordering the rows would change the
    // expected marks.
    const Case cases[] = {
        {nullptr, "", ""}, {"", "", ""}, {"ab", "ab", "GL"}, {"ab", "ab", ""}, {"cd", "cd", "GL"}, {nullptr, "", "G"},
    };
    for (const Case& c : cases)
    {
        marks.clear();
        text->set_text(c.value ? Text(c.value) : nullptr);
        // Null is stored as the empty text, so the getter's result can be used without a null
        // check.
        EXPECT_EQ(text->get_text()->ToUtf8(), c.shown) << (c.value ? c.value : "null");
        EXPECT_EQ(marks, c.expectedMarks) << (c.value ? c.value : "null");
    }

    // With the layout callback gone, a real change still reports its geometry mark, so removing
    // one callback leaves the other in place.
    text->UnregisterDirtyLayoutCallback(layout.Get());
    marks.clear();
    text->set_text(Text("ef"));
    EXPECT_EQ(marks, "G");
    text->set_enabled(false);
    // Cleared after the disabling, so that only marks made by the new text are counted.
    marks.clear();
    text->set_text(Text("gh"));
    EXPECT_EQ(text->get_text()->ToUtf8(), "gh") << "an inactive text still stores";
    EXPECT_EQ(marks, "") << "but marks nothing";
}

// Records every dirty mark of a graphic: L(ayout), G(eometry), M(aterial).
struct DirtyMarks
{
    // The callbacks are declared further down but already exist here, since member initialisers
    // run before the constructor's body. They capture this, so the object has to stay where it was
    // built and must not be copied.
    explicit DirtyMarks(Graphic& graphic)
    {
        graphic.RegisterDirtyLayoutCallback(layout.Get());
        graphic.RegisterDirtyVerticesCallback(geometry.Get());
        graphic.RegisterDirtyMaterialCallback(material.Get());
    }
    // Returns the marks and empties the string, so each expectation sees only what happened since
    // the previous call.
    std::string Take() { return std::exchange(marks, {}); }
    std::string marks;
    const sr::Ref<DirtyCallback> layout = DirtyCallback::FromLambda([this] { marks += 'L'; });
    const sr::Ref<DirtyCallback> geometry = DirtyCallback::FromLambda([this] { marks += 'G'; });
    const sr::Ref<DirtyCallback> material = DirtyCallback::FromLambda([this] { marks += 'M'; });
};

TEST_F(WidgetTest, AnImageMarksEverythingDirtyOnlyWhenItsSpriteChanges)
{
    const sr::Ref<UI::Image> image = NewComponent<UI::Image>("icon");
    DirtyMarks marks(*image);
    // Two sprites of equal size and settings: the image must tell them apart by identity and not
    // by their dimensions.
    const sr::Ref<Sprite> first = NewSprite(8, 8, 100);
    const sr::Ref<Sprite> second = NewSprite(8, 8, 100);

    struct Case
    {
        Sprite* value;
        const char* expectedMarks;
    };
    // The rows build on each other: null over no sprite and the same sprite twice are the two
    // steps without a change. Going back to null counts as a change like any other.
    const Case cases[] = {
        {nullptr, ""}, {first.Get(), "LGM"}, {first.Get(), ""}, {second.Get(), "LGM"}, {nullptr, "LGM"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        image->set_sprite(cases[i].value);
        EXPECT_EQ(image->get_sprite().Get(), cases[i].value) << "case " << i;
        EXPECT_EQ(marks.Take(), cases[i].expectedMarks) << "case " << i;
    }

    image->set_sprite(first.Get());
    // Drops the marks of the sprite just set, so that the "LGM" expected further down belongs to
    // the override alone.
    marks.Take();
    EXPECT_EQ(image->get_overrideSprite().Get(), first.Get()) << "no override shows the sprite";
    // The override changes what is shown but not the stored sprite, and setting the same override
    // again marks nothing.
    image->set_overrideSprite(second.Get());
    EXPECT_EQ(image->get_overrideSprite().Get(), second.Get());
    EXPECT_EQ(image->get_sprite().Get(), first.Get());
    EXPECT_EQ(marks.Take(), "LGM");
    image->set_overrideSprite(second.Get());
    EXPECT_EQ(marks.Take(), "");

    image->set_enabled(false);
    image->set_sprite(second.Get());
    EXPECT_EQ(image->get_sprite().Get(), second.Get()) << "an inactive image still stores";
    EXPECT_EQ(marks.Take(), "") << "but marks nothing";
}

TEST_F(WidgetTest, SetNativeSizeClosesTheAnchorsAndSizesTheRectangleToTheShownSpritesPixels)
{
    GameObject* object = NewObject("icon");
    const sr::Ref<RectTransform> rectangle = object->AddComponent<RectTransform>();
    ASSERT_TRUE(rectangle);
    const sr::Ref<UI::Image> image = object->AddComponent<UI::Image>();
    DirtyMarks marks(*image);
    // The anchors start apart, so the test can see them close. With them apart, the size delta is
    // relative to the anchored area and would not be the rectangle's size.
    Vector2 anchorMin(0.2f, 0.3f), anchorMax(0.8f, 0.9f), size(10, 10);
    InternalCalls::RectTransform_INTERNAL_set_anchorMin(rectangle.Get(), &anchorMin);
    InternalCalls::RectTransform_INTERNAL_set_anchorMax(rectangle.Get(), &anchorMax);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rectangle.Get(), &size);
    // Returns a pair because it compares both numbers exactly and prints them on failure.
    const auto sizeDelta = [&] {
        Vector2 read;
        InternalCalls::RectTransform_INTERNAL_get_sizeDelta(rectangle.Get(), &read);
        return std::make_pair(read.x, read.y);
    };
    marks.Take(); // the resizes above

    image->SetNativeSize();
    EXPECT_EQ(sizeDelta(), std::make_pair(10.0f, 10.0f)) << "without a sprite nothing changes";
    EXPECT_EQ(marks.Take(), "");

    struct Case
    {
        int32_t width, height;
        float pixelsPerUnit;
        std::pair<float, float> expectedSize;
    };
    // The sprite's pixels per unit counts against the reference 100.
    const Case cases[] = {{64, 32, 100, {64, 32}}, {64, 32, 50, {128, 64}}, {30, 90, 200, {15, 45}}};
    // The expected size is pixels / (pixels per unit / 100): 64 by 32 at 50 gives 64 / 0.5 = 128
    // by 64, and 30 by 90 at 200 gives 15 by 45.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixelsPerUnit);
        image->set_sprite(NewSprite(c.width, c.height, c.pixelsPerUnit).Get());
        // Setting the sprite marks the image too, so those marks are dropped before the resize is
        // measured.
        marks.Take();
        image->SetNativeSize();
        EXPECT_EQ(sizeDelta(), c.expectedSize);
        Vector2 readMin, readMax;
        InternalCalls::RectTransform_INTERNAL_get_anchorMin(rectangle.Get(), &readMin);
        InternalCalls::RectTransform_INTERNAL_get_anchorMax(rectangle.Get(), &readMax);
        // The upper anchor moves down to the lower one, which stays at its first value of (0.2,
        // 0.3).
        EXPECT_EQ(std::make_pair(readMax.x, readMax.y), std::make_pair(0.2f, 0.3f));
        EXPECT_EQ(std::make_pair(readMin.x, readMin.y), std::make_pair(0.2f, 0.3f));
        // The resize marks geometry and layout (the rectangle's dimension change), then all.
        EXPECT_EQ(marks.Take(), "GLLGM");
    }

    // The override sprite gives the pixels; the sprite still gives the pixels per unit.
    image->set_sprite(NewSprite(8, 8, 50).Get());
    image->set_overrideSprite(NewSprite(20, 10, 100).Get());
    image->SetNativeSize();
    // The stored sprite's 50 gives a factor of 0.5, so the override's 20 by 10 pixels become 40 by
    // 20. With the override's own 100 the result would be 20 by 10.
    EXPECT_EQ(sizeDelta(), std::make_pair(40.0f, 20.0f));
}

// A frame updates every module first, then either activates a newly chosen one or lets the active
// one process. The frame that switches modules does no processing.
TEST_F(WidgetTest, TheCurrentSystemPicksItsModuleAndLetsItProcessFromTheNextFrame)
{
    struct Case
    {
        const char* what;
        bool aSupported, aAsks, bAsks;
        std::vector<std::string> frames; // what the modules were asked, frame by frame
    };
    // In the first row a is supported but silent, so b wins by asking. In the second neither asks,
    // and a is taken as the first supported one. In the third a asks without being supported, so
    // the choice falls to b even though b does not ask.
    const Case cases[] = {
        {"the first asking module", true, false, true, {"Ua Ub Ab ", "Ua Ub Pb "}},
        {"the first supported one when none asks", true, false, false, {"Ua Ub Aa ", "Ua Ub Pa "}},
        {"an unsupported module is passed over", false, true, false, {"Ua Ub Ab ", "Ua Ub Pb "}},
    };
    for (const Case& c : cases)
    {
        std::string log;
        GameObject* object = NewObject("events");
        const sr::Ref<EventSystem> system = object->AddComponent<EventSystem>();
        const sr::Ref<RecordingModule> a = object->AddComponent<RecordingModule>();
        const sr::Ref<RecordingModule> b = object->AddComponent<RecordingModule>();
        a->name = 'a';
        b->name = 'b';
        a->supported = c.aSupported;
        a->asks = c.aAsks;
        b->asks = c.bAsks;
        // One string for both modules, so the order of calls between them shows as well.
        a->log = b->log = &log;
        std::vector<std::string> frames;
        for (int frame = 0; frame < 2; ++frame)
        {
            log.clear();
            system->Update();
            frames.push_back(log);
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        // Unhooked first, so that the destruction writes nothing and no module keeps a pointer to
        // this row's string.
        a->log = b->log = nullptr;
        // The system must go before the next row begins: an enabled one would stay current, and
        // the next row's system would then not tick its modules.
        Object::DestroyImmediate(object);
    }
}

TEST_F(WidgetTest, OnlyTheCurrentSystemTicksItsModulesAndDisablingItDeactivatesItsModule)
{
    std::string log;
    GameObject* first = NewObject("first");
    const sr::Ref<EventSystem> current = first->AddComponent<EventSystem>();
    const sr::Ref<RecordingModule> module = first->AddComponent<RecordingModule>();
    module->name = 'm';
    module->log = &log;
    GameObject* second = NewObject("second");
    const sr::Ref<EventSystem> other = second->AddComponent<EventSystem>();
    const sr::Ref<RecordingModule> idle = second->AddComponent<RecordingModule>();
    idle->name = 'i';
    idle->log = &log;

    // The second system is enabled but not current, so its update does not even reach its module.
    other->Update();
    EXPECT_EQ(log, "");
    current->Update();
    EXPECT_EQ(log, "Um Am ");
    EXPECT_EQ(current->get_currentInputModule().Get(), module.Get());
    log.clear();
    // Disabling the system deactivates the module it was running and forgets it, without waiting
    // for another update.
    current->set_enabled(false);
    EXPECT_EQ(log, "Dm ");
    EXPECT_FALSE(current->get_currentInputModule());
    module->log = idle->log = nullptr;
}

TEST_F(WidgetTest, ALayoutGroupStoresOnlyChangedValuesAndAsksForARebuildForEachWhileActive)
{
    const sr::Ref<TestLayoutGroup> group = NewRectObject("Group")->AddComponent<TestLayoutGroup>();
    const auto rebuild = [] { CanvasUpdateRegistry::instance().PerformUpdate(); };
    rebuild();
    // The running total of rebuilds expected so far. It starts at one because enabling the group
    // has already asked for a rebuild, which the call above has run.
    int32_t asked = 1; // the enabling's rebuild
    // Runs the queue after every setter and compares totals, so a missing or an extra rebuild
    // fails at the step that caused it.
    const auto expectChange = [&](bool changes, const char* what) {
        asked += changes ? 1 : 0;
        rebuild();
        EXPECT_EQ(group->arranged, asked) << what;
    };
    // The comma operator runs the setter before the check, which keeps each step and its
    // expectation on one line.
    group->SetExpand(false), expectChange(false, "the same flag");
    group->SetExpand(true), expectChange(true, "another flag");
    group->SetCount(0), expectChange(false, "the same number");
    group->SetCount(3), expectChange(true, "another number");
    group->SetSpacing(2.5f), expectChange(true, "another float");
    group->SetSpacing(2.5f), expectChange(false, "the same float");
    group->SetCorner(TestCorner::LowerRight), expectChange(true, "another enumeration value");
    group->SetCorner(TestCorner::LowerRight), expectChange(false, "the same enumeration value");
    group->SetCellSize(Vector2(0, 0)), expectChange(false, "the same vector");
    // Vector2's == treats nearly equal vectors as the same, so the setter has to compare more
    // strictly for this step to count as a change.
    group->SetCellSize(Vector2(1e-6f, 0)), expectChange(true, "a vector that differs by less than == allows");
    group->SetPadding(nullptr), expectChange(false, "null over null");
    group->SetPadding(sr::String::FromUtf8("a")), expectChange(true, "an object over null");
    // This is a second string object with the same contents, so the comparison goes by value and
    // not by reference.
    group->SetPadding(sr::String::FromUtf8("a")), expectChange(false, "an equal object");
    group->SetPadding(nullptr), expectChange(true, "null over an object");
    EXPECT_TRUE(group->expand);
    EXPECT_EQ(group->count, 3);
    EXPECT_EQ(group->spacing, 2.5f);
    EXPECT_EQ(group->corner, TestCorner::LowerRight);
    // Compared exactly, to show that the tiny difference was really stored.
    EXPECT_EQ(group->cellSize.x, 1e-6f);
    EXPECT_FALSE(group->padding);

    group->set_enabled(false);
    // The stored value changes from 3 to 4, so the missing rebuild is due to the group being
    // disabled and not to an equal value.
    group->SetCount(4);
    EXPECT_EQ(group->count, 4) << "an inactive group still stores the value";
    rebuild();
    EXPECT_EQ(group->arranged, asked) << "but asks for no rebuild";
    group->set_enabled(true);
    group->SetCount(5);
    rebuild();
    // Both the enabling and the new count ask for a rebuild, but they fall before the same run of
    // the queue, so the group is arranged once and the total grows by one, not two.
    EXPECT_EQ(group->arranged, asked + 1);
}

} // namespace
} // namespace KolviEngine::UI
