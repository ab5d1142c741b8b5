// The controls on real canvases: the selectable's tints and their fades, its canvas groups and
// navigation searches; the button's clicks and submit flash; toggles alone and in groups.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/InputTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kControlsTestAssembly = "ControlsTests.dll";

namespace {

// Tests call handlers such as OnPointerDown directly. A check made with no RunFrames before it
// proves a change that needed no frame.
class ControlsTest : public Testing::InputTest
{
protected:
    ControlsTest() : InputTest(kControlsTestAssembly) {}

    // A control of type C on an image placed at (x, y, 100, 100) under `parent` (the canvas).
    template <class C>
    sr::Ref<C> NewControl(const char* name, float x = 100, float y = 100, GameObject* parent = nullptr)
    {
        // No test assigns a target graphic: Shown relies on the control having found this image
        // itself. Controls made without coordinates share one place, as the three toggles do.
        const sr::Ref<Image> image = NewGraphic<Image>(name, parent ? parent : m_Canvas);
        Place(image->get_gameObject().Get(), x, y, 100, 100);
        return image->get_gameObject()->AddComponent<C>();
    }
    static Color Shown(Selectable& control) { return control.get_targetGraphic()->GetCanvasRenderer()->GetColor(); }
    static void ExpectColor(const Color& actual, const Color& expected, const char* what)
    {
        // The tolerance is far below one 8-bit colour step (1/255, about 0.0039), so neighbouring
        // tints can't be confused.
        EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
        EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
        EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
        EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
    }
    sr::Ref<PointerEventData> Pointer(InputButton button = InputButton::Left)
    {
        const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(m_System);
        data->button = button;
        return data;
    }
    // Adds the script component but returns the engine object behind it. After setting flags on
    // that object, the tests call OnCanvasGroupChanged themselves.
    static ::CanvasGroup& AddGroup(GameObject* object)
    {
        return EngineOf<::CanvasGroup>(object->AddComponent<CanvasGroup>().Get());
    }
};

// Six frames let the transition from the pointer's entry finish, so the fade measured is the one
// to the pressed tint alone. Red still above 200/255 after two frames shows it under way.
TEST_F(ControlsTest, ThePressedTintFadesInOverATenthOfASecond)
{
    const sr::Ref<Button> button = NewControl<Button>("button");
    ExpectColor(Shown(*button), Color::get_white(), "normal at once when enabled");
    button->OnPointerEnter(Pointer().Get());
    RunFrames(6);
    button->OnPointerDown(Pointer().Get());
    RunFrames(2);
    EXPECT_GT(Shown(*button).r, 200.0f / 255.0f) << "still fading";
    RunFrames(3);
    ExpectColor(Shown(*button), Color(0.7843137f, 0.7843137f, 0.7843137f, 1), "pressed after 0.1 s");
    EXPECT_EQ(button->get_currentSelectionState(), SelectionState::Pressed);
}

// The inputs 0.25, 0.3, 0.4 and 0.5 times 2 give 0.5, 0.6, 0.8 and 1.0. None passes 1, where
// clamping could hide an error.
TEST_F(ControlsTest, TheMultiplierScalesEveryChannelOfTheTintAlphaIncluded)
{
    const sr::Ref<Button> button = NewControl<Button>("button");
    ColorBlock colors = button->get_colors();
    colors.set_colorMultiplier(2);
    colors.set_normalColor(Color(0.25f, 0.3f, 0.4f, 0.5f));
    button->set_colors(colors);
    RunFrames(6);
    ExpectColor(Shown(*button), Color(0.5f, 0.6f, 0.8f, 1.0f), "twice the normal tint");
}

TEST_F(ControlsTest, DisablingAPressedControlSnapsToWhiteAndClearsItsFlags)
{
    const sr::Ref<Button> button = NewControl<Button>("button");
    button->OnPointerEnter(Pointer().Get());
    button->OnPointerDown(Pointer().Get());
    RunFrames(6);
    // Without this assertion, the later check that disabling clears the flags could pass without
    // proving anything.
    ASSERT_TRUE(button->get_isPointerDown() && button->get_isPointerInside() && button->get_hasSelection());
    button->set_enabled(false);
    ExpectColor(Shown(*button), Color::get_white(), "white at once");
    EXPECT_FALSE(button->get_isPointerDown() || button->get_isPointerInside() || button->get_hasSelection());
    // No pointer exit or release was sent, so reaching Normal here depends on the disable having
    // cleared the flags.
    button->set_enabled(true);
    ExpectColor(Shown(*button), Color::get_white(), "the normal tint at once");
    EXPECT_EQ(button->get_currentSelectionState(), SelectionState::Normal);
}

// At first only `outer` has a group, so its refusal must reach the button across a level without
// one. Then `inner` gets a group that ignores its parents, which hides that refusal. Last, the
// inner group refuses too: ignoring parents cuts off what lies above, not its own flag.
TEST_F(ControlsTest, AGroupThatForbidsInteractionAboveShowsTheDisabledTintUnlessAGroupBetweenIgnoresItsParents)
{
    GameObject* outer = NewRectObject("outer", m_Canvas);
    GameObject* inner = NewRectObject("inner", outer);
    const sr::Ref<Button> button = NewControl<Button>("button", 100, 100, inner);
    ::CanvasGroup& outerGroup = AddGroup(outer);
    outerGroup.SetInteractable(false);
    button->OnCanvasGroupChanged();
    EXPECT_FALSE(button->IsInteractable()) << "two levels up";
    RunFrames(6);
    ExpectColor(Shown(*button), Color(0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f), "disabled");

    ::CanvasGroup& innerGroup = AddGroup(inner);
    innerGroup.SetIgnoreParentGroups(true);
    button->OnCanvasGroupChanged();
    EXPECT_TRUE(button->IsInteractable()) << "the walk stops at the group that ignores its parents";
    innerGroup.SetInteractable(false);
    button->OnCanvasGroupChanged();
    EXPECT_FALSE(button->IsInteractable()) << "its own flag still counts";
}

TEST_F(ControlsTest, ExplicitAndSingleAxisNavigationGiveNoneWhereTheyHaveNoWay)
{
    const sr::Ref<Button> centre = NewControl<Button>("centre", 300, 300);
    const sr::Ref<Button> above = NewControl<Button>("above", 300, 500);
    const sr::Ref<Button> right = NewControl<Button>("right", 500, 300);
    Navigation navigation = centre->get_navigation();
    EXPECT_EQ(navigation.get_mode(), NavigationMode::Automatic);
    // Each neighbour lies straight along one axis, 200 units away, and behind the edge where the
    // other axis's search starts, so each search has one clear answer.
    EXPECT_EQ(centre->FindSelectableOnUp().Get(), above.Get());
    EXPECT_EQ(centre->FindSelectableOnRight().Get(), right.Get());

    navigation.set_mode(NavigationMode::Explicit);
    // `above` is stored as the right neighbour on purpose: a search by position would return
    // `right`, so getting `above` proves the stored reference is used.
    navigation.set_selectOnRight(above);
    centre->set_navigation(navigation);
    EXPECT_EQ(centre->FindSelectableOnRight().Get(), above.Get()) << "the neighbour as stored";
    EXPECT_FALSE(centre->FindSelectableOnUp()) << "no neighbour configured";

    navigation = Navigation::get_defaultNavigation();
    navigation.set_mode(NavigationMode::Horizontal);
    centre->set_navigation(navigation);
    EXPECT_FALSE(centre->FindSelectableOnUp());
    EXPECT_FALSE(centre->FindSelectableOnDown());
    EXPECT_EQ(centre->FindSelectableOnRight().Get(), right.Get());
}

// `first` and `second` share one rectangle and score the same, which leaves the list order to
// decide. Disabling and enabling `first` moves it behind `second`, so the answer changes though
// nothing moved.
TEST_F(ControlsTest, TheSearchKeepsTheEarlierOfEqualScoresAndNeverTakesOneExactlyBeside)
{
    const sr::Ref<Button> from = NewControl<Button>("from", 100, 300);
    const sr::Ref<Button> first = NewControl<Button>("first", 400, 300);
    const sr::Ref<Button> second = NewControl<Button>("second", 400, 300);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), first.Get());
    first->set_enabled(false);
    first->set_enabled(true); // now enabled after `second`
    EXPECT_EQ(from->FindSelectableOnRight().Get(), second.Get());

    first->set_enabled(false);
    second->set_enabled(false);
    // The search starts at the right edge's middle (200, 350); this one's centre is straight
    // above that point: a dot product of 0, however near.
    const sr::Ref<Button> beside = NewControl<Button>("beside", 150, 360);
    EXPECT_FALSE(from->FindSelectableOnRight());
    // Going up, the search starts at the top edge's middle (150, 400). The centre of `beside` is
    // (200, 410), an offset of (50, 10) with a positive dot product of 10, so it is found.
    EXPECT_EQ(from->FindSelectableOnUp().Get(), beside.Get());
}

// The class-wide list in enabling order while controls leave it from the middle (their kept
// places emptied, the holes closed when the list is read) and come back at its end.
TEST_F(ControlsTest, TheListOfSelectablesKeepsTheEnablingOrderThroughDisablesFromTheMiddle)
{
    sr::Ref<Button> controls[8];
    for (size_t i = 0; i < std::size(controls); ++i)
        controls[i] = NewControl<Button>(("c" + std::to_string(i)).c_str(), 100.0f * float(i), 100);
    // The list's controls of this test, by their positions in `controls`.
    auto listed = [&] {
        // The list is class-wide, so entries other than these eight are skipped. A control listed
        // twice would show as a repeated number.
        std::vector<int> order;
        for (const sr::Ref<Selectable>& entry : Selectable::get_allSelectables())
            for (size_t i = 0; i < std::size(controls); ++i)
                if (entry.Get() == controls[i].Get())
                    order.push_back(int(i));
        return order;
    };
    EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Control 1 leaves a hole at its old place and returns at the end, while 4 and 7 stay out: 0,
    // 2, 3, 5, 6, 1.
    controls[1]->set_enabled(false);
    controls[4]->set_enabled(false);
    controls[7]->set_enabled(false); // the last place
    controls[1]->set_enabled(true);
    EXPECT_EQ(listed(), (std::vector<int>{0, 2, 3, 5, 6, 1}));
    // More holes than controls before the list is read, then a control enabled twice in a row.
    for (int i : {0, 2, 3, 5})
        controls[size_t(i)]->set_enabled(false);
    controls[4]->set_enabled(true);
    // The order before this call is 6, 1, 4. A second OnEnable must move the single entry to the
    // end, giving 1, 4, 6, and not add another.
    controls[6]->OnEnable();
    EXPECT_EQ(listed(), (std::vector<int>{1, 4, 6})) << "enabled again without a disable: at the end, once";
    controls[6]->set_enabled(false);
    EXPECT_EQ(listed(), (std::vector<int>{1, 4})) << "one disable takes it out";
    // The search still walks the list in that order: of two at the same place the earlier wins.
    const sr::Ref<Button> from = NewControl<Button>("from", 100, 300);
    Place(controls[1]->get_gameObject().Get(), 400, 300, 100, 100);
    Place(controls[4]->get_gameObject().Get(), 400, 300, 100, 100);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), controls[1].Get());
}

// The left click at the end proves that the listener is attached, so the count of 0 before it
// means the other buttons were ignored.
TEST_F(ControlsTest, OnlyALeftClickOnAnInteractableButtonRaisesItsEvent)
{
    const sr::Ref<Button> button = NewControl<Button>("button");
    int clicks = 0;
    button->get_onClick()->AddListener(EngineAction<>::FromLambda([&clicks] { ++clicks; }));
    button->OnPointerClick(Pointer(InputButton::Right).Get());
    button->OnPointerClick(Pointer(InputButton::Middle).Get());
    EXPECT_EQ(clicks, 0);
    button->OnPointerClick(Pointer().Get());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ASubmitFlashesThePressedTintForTheFadeTime)
{
    const sr::Ref<Button> button = NewControl<Button>("button");
    int clicks = 0;
    button->get_onClick()->AddListener(EngineAction<>::FromLambda([&clicks] { ++clicks; }));
    button->OnSubmit(nullptr);
    EXPECT_EQ(clicks, 1);
    RunFrames(4); // 0.1 s: the tint arrived at pressed, the flash is still on
    ExpectColor(Shown(*button), Color(0.7843137f, 0.7843137f, 0.7843137f, 1), "flash");
    RunFrames(6);
    ExpectColor(Shown(*button), Color::get_white(), "back to normal");

    ColorBlock instant = button->get_colors();
    instant.set_fadeDuration(0);
    button->set_colors(instant);
    // With a duration of 0 the coroutine never enters its loop and returns to the current state
    // without yielding, so white shows before a frame runs. This submit is the second click in the
    // count checked below.
    button->OnSubmit(nullptr);
    ExpectColor(Shown(*button), Color::get_white(), "a fade of 0 ends the flash at its first step");

    button->set_interactable(false);
    // The disabled tint settles before it is sampled, so a flash would show as a difference.
    RunFrames(6);
    const Color disabled = Shown(*button);
    button->OnSubmit(nullptr);
    EXPECT_EQ(clicks, 2) << "a non-interactable button raises nothing";
    RunFrames(2);
    ExpectColor(Shown(*button), disabled, "and shows no flash");
}

class ToggleTest : public ControlsTest
{
protected:
    ToggleTest()
    {
        m_Group = NewObject("group")->AddComponent<ToggleGroup>();
        // The listener runs long after this loop, so it holds its label as a string by value.
        for (const char* name : {"a", "b", "c"})
        {
            m_Toggles.emplace_back(NewControl<Toggle>(name));
            Toggle* toggle = m_Toggles.back().Get();
            toggle->set_group(m_Group);
            const std::string label = name;
            toggle->m_OnValueChanged->AddListener(EngineAction<bool>::FromLambda(
                [this, label](bool on) { m_Events.push_back(label + (on ? " on" : " off")); }));
        }
    }
    std::vector<bool> States()
    {
        std::vector<bool> states;
        for (const sr::Ref<Toggle>& toggle : m_Toggles)
            states.push_back(toggle->get_isOn());
        return states;
    }
    void Click(Toggle& toggle) { toggle.OnPointerClick(Pointer().Get()); }

    sr::Ref<ToggleGroup> m_Group;
    sr::Vector<sr::Ref<Toggle>> m_Toggles;
    std::vector<std::string> m_Events;
};

// When `c` is clicked, "a off" is logged before "c on", so listeners of the toggle turned on run
// after the others have been switched off.
TEST_F(ToggleTest, TurningOneOnTurnsTheOthersOffBeforeItsOwnEvent)
{
    Click(*m_Toggles[0]);
    EXPECT_EQ(m_Events, std::vector<std::string>{"a on"});
    m_Events.clear();
    Click(*m_Toggles[2]);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"a off", "c on"}));
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
}

TEST_F(ToggleTest, ClickingTheMemberThatIsOnKeepsItOnUnlessSwitchingOffIsAllowed)
{
    Click(*m_Toggles[1]);
    m_Events.clear();
    Click(*m_Toggles[1]);
    // A refused switch-off still raises the event with the unchanged value, so listeners can't
    // take an event as proof of a change.
    EXPECT_EQ(m_Events, std::vector<std::string>{"b on"});
    EXPECT_TRUE(m_Toggles[1]->get_isOn());

    m_Group->set_allowSwitchOff(true);
    m_Events.clear();
    Click(*m_Toggles[1]);
    EXPECT_EQ(m_Events, std::vector<std::string>{"b off"});
    EXPECT_FALSE(m_Group->AnyTogglesOn());
}

// SetAllTogglesOff gets past the ban on switching the last toggle off, and the second click on `c`
// checks that the ban still holds afterwards. Were it lifted for good, that click would log "c
// off".
TEST_F(ToggleTest, AllOffStillLeavesTheGroupRefusingToSwitchTheLastOneOff)
{
    Click(*m_Toggles[0]);
    m_Events.clear();
    m_Group->SetAllTogglesOff();
    EXPECT_EQ(m_Events, std::vector<std::string>{"a off"});
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    Click(*m_Toggles[2]);
    m_Events.clear();
    Click(*m_Toggles[2]);
    EXPECT_TRUE(m_Toggles[2]->get_isOn()) << "switching off is still not allowed";
    EXPECT_EQ(m_Events, std::vector<std::string>{"c on"});
}

// `a` is on first so that a wrongly processed call would show, by turning it off and logging "a
// off". The error text must contain the names of both the toggle's object and the group's.
TEST_F(ToggleTest, NotifyingAToggleThatIsNoMemberIsAnArgumentErrorAndChangesNothing)
{
    Click(*m_Toggles[0]);
    const sr::Ref<Toggle> stranger = NewControl<Toggle>("stranger");
    m_Events.clear();
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { m_Group->NotifyToggleOn(stranger.Get()); }, &message),
              "System.ArgumentException");
    EXPECT_NE(message.find("stranger"), std::string::npos) << message;
    EXPECT_NE(message.find("group"), std::string::npos) << message;
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(m_Events, std::vector<std::string>{});
}

TEST_F(ControlsTest, TheCheckMarkFadesOverATenthOfASecondOrSwitchesAtOnce)
{
    const sr::Ref<Toggle> toggle = NewControl<Toggle>("toggle");
    // The mark is stored straight in the field, so PlayEffect is called by hand to bring it to the
    // toggle's off state, an alpha of 0.
    toggle->m_Graphic = NewGraphic<Image>("check", toggle->get_gameObject().Get());
    toggle->PlayEffect(true);
    const auto alpha = [&toggle] { return toggle->m_Graphic->GetCanvasRenderer()->GetColor().a; };
    EXPECT_EQ(alpha(), 0.0f);

    // Start has to run before the value changes: during the fade it would show the on state at
    // once, and no alpha below 1 would be seen.
    RunFrame(); // the toggle's Start shows its state at once
    toggle->set_isOn(true);
    RunFrames(2);
    EXPECT_LT(alpha(), 1.0f) << "fading";
    RunFrames(3);
    EXPECT_NEAR(alpha(), 1.0f, 1e-5f) << "after 0.1 s";

    toggle->m_ToggleTransition = ToggleTransition::None;
    // No frame follows, so an alpha of 0 can only come from an instant switch.
    toggle->set_isOn(false);
    EXPECT_EQ(alpha(), 0.0f) << "at once";
}

} // namespace
} // namespace KolviEngine::UI
