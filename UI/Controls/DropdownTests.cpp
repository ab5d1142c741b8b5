// The dropdown on a real overlay canvas, built by the builder: taps through the event system open
// the list over everything, pick an option and close it; the list goes once the fade's real time
// has passed; values clamp; lists flip to stay on the canvas; invalid templates never open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Controls/DefaultControls.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Testing/InputTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kDropdownTestAssembly = "DropdownTests.dll";

namespace {

// Real time as the test sets it; the frames' clocks do not move it.
float g_Realtime = 0;
// Replaces the engine's real-time clock through the call registered in the fixture's constructor.
// The list's delayed destruction therefore advances only when a test raises g_Realtime, whatever
// the number of frames run.
float FakeRealtime()
{
    return g_Realtime;
}

// A call slot keeps the function it first resolved, for every test after: while a dropdown test
// runs, clones and destructions are real; the other tests keep the fixture's counting ones.
bool g_RealLifetimeCalls = false;
// The choice between real and counted is made on every call, not at registration, because the slot
// cannot be bound a second time. Flipping g_RealLifetimeCalls is enough to switch an already
// resolved slot.
KolviEngine::Object* CloneForTests(KolviEngine::Object* source)
{
    return g_RealLifetimeCalls ? ICALL_Object_Internal_CloneSingle(source) : ScriptApiTesting::CountClone(source);
}
// The same switch for destruction. The delay is passed on in both branches, so a real destruction
// keeps its timing and a counted one can still be examined.
void DestroyForTests(KolviEngine::Object* object, float delaySeconds)
{
    if (g_RealLifetimeCalls)
        ICALL_Object_Destroy(object, delaySeconds);
    else
        ScriptApiTesting::CountDestroy(object, delaySeconds);
}

// Gives each dropdown test a canvas of 1000 by 800 pixels, real clones and destructions, and a
// real-time clock that stands still until moved. Tests build a dropdown with NewDropdown, act
// through Tap or Show, run frames and then read the dropdown, m_Values and m_Log.
class DropdownTest : public Testing::InputTest
{
protected:
    DropdownTest() : InputTest(kDropdownTestAssembly)
    {
        // The clock is a global and would otherwise carry on from the value the previous test
        // left.
        g_Realtime = 0;
        sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup", &FakeRealtime);
        // The list is a real clone, destroyed for real.
        g_RealLifetimeCalls = true;
        // Both lifetime calls are replaced together: a real clone that was then merely counted as
        // destroyed would stay alive and spoil the checks that the list has gone.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &CloneForTests);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &DestroyForTests);
        // The canvas covers the screen, its units the screen's pixels.
        Place(m_Canvas, 0, 0, 1000, 800);
    }
    // Tests of other fixtures in the same process share the resolved slots, so the switch has to
    // go back for them to get the counting functions again.
    ~DropdownTest() override { g_RealLifetimeCalls = false; }

    // A built dropdown under the canvas, its lower-left corner at (x, y), value as given.
    sr::Ref<Dropdown> NewDropdown(float x, float y, int32_t value = 0)
    {
        const sr::Ref<GameObject> root = DefaultControls::CreateDropdown(DefaultControls::Resources());
        DefaultControls::SetParentAndAlign(root.Get(), m_Canvas);
        Place(root.Get(), x, y, 160, 30);
        const sr::Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
        // The value is set before the listener is added, so the starting value leaves no entry in
        // m_Values and a test sees just the changes it causes.
        dropdown->set_value(value);
        dropdown->get_onValueChanged()->AddListener(
            EngineAction<int32_t>::FromLambda([this](int32_t changed) { m_Values.push_back(changed); }));
        // One frame passes before the dropdown is handed out, so a test starts from a field that
        // has already been through an update.
        RunFrame();
        return dropdown;
    }
    // A touch going down and up at the screen point over two frames.
    void Tap(const Vector2& point)
    {
        // Press and release are fed in separate frames, so the event system meets the press first
        // and can pair the release with it as a click.
        Testing::FakeInput().AddTouch(point.x, point.y, 0);
        RunFrame();
        Testing::FakeInput().AddTouch(point.x, point.y, 3);
        RunFrame();
    }
    // Averages two diagonally opposite corners. A dropdown placed at (300, 500) with size 160 by
    // 30 has the corners (300, 500) and (460, 530), giving (380, 515). As canvas units equal
    // screen pixels here, the result can go straight to Tap.
    static Vector2 CentreOf(Component* component)
    {
        const sr::Ref<sr::Array<Vector3>> corners = sr::Array<Vector3>::New(4);
        sr::As<RectTransform>(component->get_transform().Get())->GetWorldCorners(corners.Get());
        return Vector2(((*corners)[0].x + (*corners)[2].x) * 0.5f, ((*corners)[0].y + (*corners)[2].y) * 0.5f);
    }
    // The open list's content: the item template first, then the items.
    static sr::Ref<Transform> ContentOf(Dropdown& dropdown)
    {
        // The argument true includes inactive objects. Without it the search would skip the hidden
        // item template, and with an empty option list it would find nothing at all. The list has
        // to be open when this is called.
        const sr::Ref<DropdownItem> first = dropdown.OpenList()->GetComponentInChildren<DropdownItem>(true);
        return first->get_transform()->get_parent();
    }
    // Frames of the given real and unscaled time each.
    void RunRealFrames(int count, float seconds)
    {
        for (int i = 0; i < count; ++i)
        {
            // Moves the real-time clock by the same amount as the frame's own time, so the fade
            // and the delayed destruction advance together. RunFrames, in contrast, leaves
            // g_Realtime alone.
            g_Realtime += seconds;
            RunFrame(seconds);
        }
    }
    // Each corner of the rectangle inside the canvas's rectangle.
    bool InsideCanvas(GameObject* object)
    {
        // Corners are brought into the canvas's own space and compared with its rectangle there.
        // The margin of 0.01 absorbs rounding for a list that touches an edge exactly.
        const sr::Ref<sr::Array<Vector3>> corners = sr::Array<Vector3>::New(4);
        RectOf(object)->GetWorldCorners(corners.Get());
        RectTransform* canvas = RectOf(m_Canvas);
        const Rect bounds = canvas->get_rect();
        for (const Vector3& corner : *corners)
        {
            const Vector3 local = canvas->InverseTransformPoint(corner);
            if (local.x < bounds.get_xMin() - 0.01f || local.x > bounds.get_xMax() + 0.01f ||
                local.y < bounds.get_yMin() - 0.01f || local.y > bounds.get_yMax() + 0.01f)
                return false;
        }
        return true;
    }
    // Counts matching messages instead of reporting that one exists, so a test can also prove that
    // an error was logged once and not repeated.
    size_t ErrorsContaining(const std::string& text)
    {
        size_t count = 0;
        for (const auto& message : m_Log.GetMessages())
            if (message.message.find(text) != std::string::npos)
                ++count;
        return count;
    }

    // The values raised by the event, in order, collected by the listener NewDropdown adds. An
    // expected {2, 0} therefore checks the order and the absence of extra events together.
    std::vector<int32_t> m_Values;
};

// Opens by a real tap and checks the clone thoroughly: names, states, references, selection and
// sorting. Real time stands still throughout, which is why the list object is still there after
// the closing tap at the end.
TEST_F(DropdownTest, ATapOpensThreeItemsAfterTheHiddenTemplateWithTheChosenOneOnAndSelected)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500, 1);
    EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(), DefaultControls::kOptionTexts[1]);
    ASSERT_FALSE(dropdown->OpenList());
    Tap(CentreOf(dropdown.Get()));

    const sr::Ref<GameObject> list = dropdown->OpenList();
    ASSERT_TRUE(list) << "the tap opened the list";
    EXPECT_EQ(list->get_name()->ToUtf8(), Dropdown::kListName);
    EXPECT_EQ(list->get_transform()->get_parent().Get(), dropdown->get_template()->get_parent().Get());
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf()) << "the template stays hidden";

    const sr::Ref<Transform> content = ContentOf(*dropdown);
    // Four children for three options: child 0 is the hidden item template and option i sits at
    // child i + 1. The loop below and the selection check, child 2 for option 1, both use this
    // offset.
    ASSERT_EQ(content->get_childCount(), 4);
    EXPECT_FALSE(content->GetChild(0)->get_gameObject()->get_activeSelf()) << "the item template is hidden";
    const std::vector<bool> expectedOn = {false, true, false};
    for (int32_t i = 0; i < 3; ++i)
    {
        const sr::Ref<GameObject> item = content->GetChild(i + 1)->get_gameObject();
        EXPECT_TRUE(item->get_activeSelf());
        EXPECT_EQ(item->get_name()->ToUtf8(), std::string(Dropdown::kItemNamePrefix) + std::to_string(i) +
                                                  Dropdown::kItemNameSeparator + DefaultControls::kOptionTexts[i]);
        const sr::Ref<DropdownItem> entry = item->GetComponent<DropdownItem>();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->get_toggle()->get_isOn(), expectedOn[size_t(i)]) << "item " << i;
        EXPECT_EQ(entry->get_text()->get_text()->ToUtf8(), DefaultControls::kOptionTexts[i]);
        // A clone's references into itself lead to its own copies, script components too.
        EXPECT_TRUE(entry->get_text()->get_transform()->IsChildOf(item->get_transform().Get()));
        EXPECT_EQ(entry->get_toggle()->get_gameObject().Get(), item.Get());
        ASSERT_TRUE(entry->get_toggle()->m_Graphic);
        EXPECT_TRUE(entry->get_toggle()->m_Graphic->get_transform()->IsChildOf(item->get_transform().Get()));
        ASSERT_TRUE(entry->get_toggle()->get_targetGraphic()) << "the stored tint target is cloned";
        EXPECT_TRUE(entry->get_toggle()->get_targetGraphic()->get_transform()->IsChildOf(item->get_transform().Get()));
    }
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), content->GetChild(2)->get_gameObject().Get());
    const sr::Ref<ScrollRect> scroll = list->GetComponent<ScrollRect>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(static_cast<Transform*>(scroll->get_content().Get()), content.Get()) << "the list scrolls its own content";
    ASSERT_TRUE(scroll->get_verticalScrollbar());
    EXPECT_TRUE(scroll->get_verticalScrollbar()->get_transform()->IsChildOf(list->get_transform().Get()));

    // The canvas is read from the template and not from the list, because opening the list equips
    // the template first and the clone then copies what it carries.
    const sr::Ref<Canvas> listCanvas = dropdown->get_template()->GetComponent<Canvas>();
    ASSERT_TRUE(listCanvas);
    EXPECT_TRUE(listCanvas->get_overrideSorting());
    EXPECT_EQ(listCanvas->get_sortingOrder(), 30000);
    const sr::Ref<GameObject> blocker = dropdown->OpenBlocker();
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->get_transform()->get_parent().Get(), TransformOf(m_Canvas));
    const sr::Ref<Canvas> blockerCanvas = blocker->GetComponent<Canvas>();
    EXPECT_TRUE(blockerCanvas->get_overrideSorting());
    EXPECT_EQ(blockerCanvas->get_sortingOrder(), 29999);
    EXPECT_EQ(blockerCanvas->get_sortingLayerID(), listCanvas->get_sortingLayerID());

    // The tap lands on the blocker, which sorts above the dropdown at 29999. Closing drops the
    // blocker at once, while the list stays the same object until its real-time delay has run out.
    Tap(CentreOf(dropdown.Get()));
    EXPECT_EQ(dropdown->OpenList().Get(), list.Get()) << "the blocker over the dropdown takes the tap and closes";
    EXPECT_FALSE(dropdown->OpenBlocker());
}

// Follows one choice from tap to destruction. The third child is option 1, since child 0 is the
// template, so the value goes from 0 to 1 and the event is raised once.
TEST_F(DropdownTest, ATapOnTheThirdChildChoosesTheSecondOptionAndTheListGoesAfterTheFadesRealTime)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500, 0);
    dropdown->Show();
    ASSERT_TRUE(dropdown->OpenList());
    RunFrame();
    const sr::Ref<GameObject> list = dropdown->OpenList();
    const sr::Ref<GameObject> blocker = dropdown->OpenBlocker();
    const sr::Ref<Transform> item = ContentOf(*dropdown)->GetChild(2);

    Tap(CentreOf(item.Get()));
    EXPECT_EQ(dropdown->get_value(), 1);
    EXPECT_EQ(m_Values, std::vector<int32_t>{1});
    EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(), DefaultControls::kOptionTexts[1]);
    EXPECT_FALSE(dropdown->OpenBlocker()) << "the blocker goes at once";
    // The reference is still held here, so a plain null check would pass. IsTruthy asks whether
    // the engine object behind it is still alive.
    EXPECT_FALSE(Object::IsTruthy(blocker.Get())) << "destroyed at the end of that frame";
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), dropdown->get_gameObject().Get());

    // The unscaled clock runs on; only real time counts.
    RunFrames(20);
    EXPECT_TRUE(Object::IsTruthy(list.Get())) << "no real time has passed";
    // Seven frames of 0.02 s make 0.14 s, just short of the 0.15 s delay. The two frames run
    // afterwards bring it to 0.18 s, past the delay, so the destruction is pinned between the two
    // checks.
    RunRealFrames(7, 0.02f);
    EXPECT_TRUE(Object::IsTruthy(list.Get())) << "0.14 s of real time";
    EXPECT_LT(list->GetComponent<CanvasGroup>()->get_alpha(), 1.0f) << "fading out";
    RunRealFrames(2, 0.02f);
    EXPECT_FALSE(dropdown->OpenList());
    EXPECT_FALSE(Object::IsTruthy(list.Get())) << "gone after 0.15 s of real time";

    dropdown->Show();
    EXPECT_TRUE(dropdown->OpenList()) << "opens again";
}

TEST_F(DropdownTest, ATapOnTheBlockerAnywhereElseCloses)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500);
    dropdown->Show();
    RunFrame();
    // The point is far from the dropdown, which spans x 300 to 460 and y 500 to 530, and from the
    // list below it, so the blocker alone can take the tap.
    Tap(Vector2(900, 100));
    EXPECT_FALSE(dropdown->OpenBlocker());
    EXPECT_TRUE(m_Values.empty()) << "no choice";
    RunRealFrames(9, 0.02f);
    EXPECT_FALSE(dropdown->OpenList());
}

// With three options 7 is stored as 2 and raises 2, setting 2 again raises nothing, and -4 is
// stored as 0 and raises 0. Without options the setter does nothing, yet the list opens holding
// its hidden template alone.
TEST_F(DropdownTest, ValuesClampToTheOptionsAndTheCurrentValueRaisesNothing)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500);
    dropdown->set_value(7);
    EXPECT_EQ(dropdown->get_value(), 2);
    dropdown->set_value(2);
    dropdown->set_value(-4);
    EXPECT_EQ(dropdown->get_value(), 0);
    EXPECT_EQ(m_Values, (std::vector<int32_t>{2, 0})) << "the current value again raises nothing";

    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(), "");
    dropdown->set_value(1);
    EXPECT_EQ(dropdown->get_value(), 0) << "an empty list keeps its value";
    EXPECT_EQ(m_Values.size(), 2u);
    dropdown->Show();
    ASSERT_TRUE(dropdown->OpenList()) << "an empty list still opens";
    EXPECT_EQ(ContentOf(*dropdown)->get_childCount(), 1);
}

TEST_F(DropdownTest, AListReachingBelowTheCanvasOpensUpwards)
{
    // With its lower edge at y 40 the dropdown has too little room for a list below it, so the
    // list must turn upwards to stay on the canvas.
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 40);
    dropdown->Show();
    const sr::Ref<GameObject> list = dropdown->OpenList();
    ASSERT_TRUE(list);
    EXPECT_EQ(RectOf(list.Get())->get_pivot().y, 0.0f) << "flipped on y";
    EXPECT_TRUE(InsideCanvas(list.Get()));
    // Compares the centre heights of the list and the dropdown, which is enough to tell that the
    // list lies above.
    const float listBottom = CentreOf(list->get_transform().Get()).y;
    EXPECT_GT(listBottom, CentreOf(dropdown.Get()).y) << "above the dropdown";
    EXPECT_EQ(RectOf(list.Get())->get_pivot().x, 0.5f) << "not flipped on x";
}

TEST_F(DropdownTest, AListPastTheRightEdgeOpensTheOtherWayAcross)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(800, 500);
    // A list beside the dropdown, reaching right from its right edge.
    RectTransform* templateRect = dropdown->get_template().Get();
    // The dropdown spans x 800 to 960, so a list 150 wide starting at its right edge would reach
    // 1110 on a canvas 1000 wide. Across it must flip, while downwards from y 530 it fits and
    // keeps its pivot.
    templateRect->set_anchorMin(Vector2(1, 1));
    templateRect->set_anchorMax(Vector2(1, 1));
    templateRect->set_pivot(Vector2(0, 1));
    templateRect->set_sizeDelta(Vector2(150, 150));
    dropdown->Show();
    const sr::Ref<GameObject> list = dropdown->OpenList();
    ASSERT_TRUE(list);
    EXPECT_EQ(RectOf(list.Get())->get_pivot().x, 1.0f) << "flipped on x";
    EXPECT_EQ(RectOf(list.Get())->get_anchorMin().x, 0.0f);
    EXPECT_EQ(RectOf(list.Get())->get_pivot().y, 1.0f) << "not flipped on y";
    EXPECT_TRUE(InsideCanvas(list.Get()));
}

TEST_F(DropdownTest, WithoutATemplateItLogsAndNeverOpens)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500);
    dropdown->set_template(nullptr);
    // Cleared after the template is taken away and before Show, so the count of one covers what
    // opening logs and nothing earlier.
    m_Log.Clear();
    dropdown->Show();
    EXPECT_FALSE(dropdown->OpenList());
    EXPECT_EQ(ErrorsContaining("no template"), 1u);
    Tap(CentreOf(dropdown.Get()));
    EXPECT_FALSE(dropdown->OpenList());
}

TEST_F(DropdownTest, InvalidTemplatesAreRejectedWithTheMissingPartNamed)
{
    // Each case breaks a working dropdown in one way and gives a part of the error expected for
    // it. The lambdas capture nothing, which lets them be stored as plain function pointers.
    struct Case
    {
        const char* name;
        void (*spoil)(Dropdown&);
        const char* error;
    };
    const Case cases[] = {
        {"a toggle on the template itself",
         [](Dropdown& d) {
             d.get_template()->GetComponentInChildren<Toggle>(true)->set_enabled(false);
             // Destroyed immediately because the template must have no toggle below it by the time
             // Show checks it. A deferred destruction would leave the old toggle to be found.
             Object::DestroyImmediate(d.get_template()->GetComponentInChildren<Toggle>(true).Get());
             d.get_template()->get_gameObject()->AddComponent<Toggle>();
         },
         "needs a Toggle on an object below"},
        {"an item text outside the toggle", [](Dropdown& d) { d.set_itemText(d.get_captionText()); },
         "item text is not below"},
        {"an item image outside the toggle", [](Dropdown& d) { d.set_itemImage(d.GetComponent<Image>()); },
         "item image is not below"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500);
        c.spoil(*dropdown);
        m_Log.Clear();
        dropdown->Show();
        EXPECT_FALSE(dropdown->OpenList());
        EXPECT_EQ(ErrorsContaining(c.error), 1u);
        EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf()) << "hidden again";
        EXPECT_FALSE(dropdown->get_template()->GetComponent<Canvas>()) << "nothing added";
        // A second attempt shows that a failed check is not remembered as a success.
        dropdown->Show();
        EXPECT_FALSE(dropdown->OpenList()) << "still invalid";
        Object::DestroyImmediate(dropdown->get_gameObject().Get());
    }
}

TEST_F(DropdownTest, AValidTemplateGetsItsSortingCanvasRaycasterAndGroupReusingThoseItHas)
{
    const sr::Ref<Dropdown> dropdown = NewDropdown(300, 500);
    GameObject* templateObject = dropdown->get_template()->get_gameObject().Get();
    // The group is added before the first Show, which is when the template is equipped. The counts
    // of one below then show that an existing component is reused and missing ones are added once.
    const sr::Ref<CanvasGroup> ownGroup = templateObject->AddComponent<CanvasGroup>();
    dropdown->Show();
    ASSERT_TRUE(dropdown->OpenList());
    EXPECT_EQ(templateObject->GetComponents<CanvasGroup>()->Count(), 1);
    EXPECT_EQ(templateObject->GetComponent<CanvasGroup>().Get(), ownGroup.Get());
    EXPECT_EQ(templateObject->GetComponents<Canvas>()->Count(), 1);
    EXPECT_EQ(templateObject->GetComponents<GraphicRaycaster>()->Count(), 1);
    const sr::Ref<DropdownItem> item = templateObject->GetComponentInChildren<DropdownItem>(true);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->get_text().Get(), dropdown->get_itemText().Get());
    EXPECT_EQ(item->get_rectTransform().Get(), item->get_transform().Get());
}

} // namespace
} // namespace KolviEngine::UI
