/*
 * Drives an InputManager through its raw setters and frame steps, compares the axis and button
 * queries that result, then checks its stored form. The fixture creates a new manager for every
 * test. Tests of the axis arithmetic replace the default table with one axis and keep a reference
 * to it, so that its value can be read between frames. The storage tests pass hand-built layouts
 * through the checked read to show what happens to missing fields, unknown key names and older
 * versions.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr float kFrame = 0.1f;

// One stored axis with its buttons as names, in the stored order; the type tree of an array is
// built from its element type, so the layout without a positive button is a type of its own.
template <bool kWithPositiveButton>
struct StoredAxis
{
    std::string m_Name;
    std::string negativeButton;
    std::string positiveButton;
    float sensitivity = 1;
    int32_t type = 0;

    // The type tree records this name for the array's elements, so it repeats the one the real
    // axis reports.
    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same version that InputAxis writes, so the layouts differ in their fields and not in
        // their axis version.
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(negativeButton, "negativeButton");
        // Leaving the field out is not the same as storing an empty name: an absent button keeps
        // the code it had, while an empty name reads as code 0.
        if constexpr (kWithPositiveButton)
            transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(sensitivity, "sensitivity");
        transfer.Transfer(type, "type");
    }
};

template <bool kWithPositiveButton = true>
struct StoredInputManager
{
    static constexpr const char* kClassName = "InputManager";
    // Lowered to 1 by the upgrade test, which makes the checked read append the "Submit" and
    // "Cancel" axes.
    int32_t version = 2;
    std::vector<StoredAxis<kWithPositiveButton>> m_Axes;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Axes, "m_Axes");
    }
};

class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Input = CreateObject<InputManager>(kMemBaseObject); }
    // The manager's destructor is protected, so a plain delete would not compile here.
    void TearDown() override { Object::DestroySingle(m_Input); }

    // A manager holding only this axis.
    InputAxis& UseSingleAxis(InputAxis axis)
    {
        // The whole table is replaced, so a reference returned by an earlier call must not be used
        // after this one.
        m_Input->GetAxes() = {std::move(axis)};
        return m_Input->GetAxes()[0];
    }
    // The order matters: InputEndFrame forgets presses and mouse movement, so a key tapped between
    // two frames would never reach its axis if it ran first.
    void Frame()
    {
        m_Input->ProcessInput(kFrame);
        m_Input->InputEndFrame();
    }

    // As a member it exists before SetUp and until after TearDown, so the manager is created and
    // destroyed while the environment is alive.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    InputManager* m_Input = nullptr;
};

// Builds an axis of the default key type. A misspelt key name would give code 0, which is never
// pressed, so the axis would simply stay still. Gravity and sensitivity are rates: with a step of
// 0.1, sensitivity 3 adds 0.3 a frame and gravity 2 takes 0.2 away.
InputAxis KeyAxis(const char* name, const char* positive, const char* negative, float gravity, float sensitivity, bool snap)
{
    InputAxis axis(name);
    axis.positiveButton = StringToKey(positive);
    axis.negativeButton = StringToKey(negative);
    axis.gravity = gravity;
    axis.sensitivity = sensitivity;
    axis.snap = snap;
    return axis;
}
} // namespace

TEST_F(InputManagerTest, NewManagerHoldsTheDefaultAxes)
{
    const std::vector<InputAxis>& axes = m_Input->GetAxes();
    // Fatal on purpose, since the checks below index up to 17.
    ASSERT_EQ(axes.size(), 18u);
    EXPECT_EQ(axes[0].GetName(), "Horizontal");
    EXPECT_EQ(axes[0].altNegativeButton, StringToKey("a"));
    EXPECT_TRUE(axes[0].snap);
    // Axis 2 is the vertical wheel, and its dead value of 0 replaces the 0.001 an axis starts
    // with.
    EXPECT_EQ(axes[8].GetName(), "Mouse ScrollWheel");
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_EQ(axes[8].dead, 0.0f);
    EXPECT_EQ(axes[10].GetName(), "Vertical");
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(axes[10].dead, 0.19f);
    EXPECT_EQ(axes[17].GetName(), "Cancel");
    EXPECT_EQ(axes[17].altPositiveButton, StringToKey("joystick button 1"));
    EXPECT_FALSE(m_Input->ShouldQuit());
    EXPECT_TRUE(m_Input->GetSimulateMouseWithTouches());
}

// Both reports arrive before the frame is processed. The press is remembered apart from the held
// state, so a tap shorter than a frame still moves the axis and answers as down, held and up
// together until the frame ends.
TEST_F(InputManagerTest, KeyPressedAndReleasedWithinAFrameCountsAsHeldForThatFrame)
{
    const int32_t space = StringToKey("space");
    m_Input->SetKeyState(space, true);
    m_Input->SetKeyState(space, false);
    EXPECT_TRUE(m_Input->GetKey(space));
    EXPECT_TRUE(m_Input->GetKeyDown(space));
    EXPECT_TRUE(m_Input->GetKeyUp(space));
    m_Input->ProcessInput(kFrame);
    // A single step of 0.1 already takes "Jump" to its full value, unlike "Horizontal", which gets
    // to 0.3 in the same time.
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Jump"), 1.0f);
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_TRUE(m_Input->GetButtonUp("Jump"));
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKey(space));
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    EXPECT_FALSE(m_Input->GetKeyUp(space));
}

TEST_F(InputManagerTest, HeldKeysSurviveTheFrameEndAndRepeatedReportsChangeNothing)
{
    m_Input->SetKeyState(kMouseButtonKeyCode + 1, true);
    m_Input->InputEndFrame();
    // The button is still held from the frame before, so this report is no change and must not
    // count as a new press.
    m_Input->SetKeyState(kMouseButtonKeyCode + 1, true);
    EXPECT_TRUE(m_Input->GetMouseButton(1));
    EXPECT_FALSE(m_Input->GetMouseButtonDown(1));
    m_Input->SetKeyState(kMouseButtonKeyCode + 1, false);
    // The second release must not wipe out the one just recorded.
    m_Input->SetKeyState(kMouseButtonKeyCode + 1, false);
    EXPECT_TRUE(m_Input->GetMouseButtonUp(1));
    EXPECT_FALSE(m_Input->GetMouseButton(1));
    // Codes outside the table are ignored and read false.
    m_Input->SetKeyState(kKeyCodeCount, true);
    // A negative code has to be rejected before it becomes a bit index, where it would turn into a
    // huge unsigned number.
    m_Input->SetKeyState(-4, true);
    EXPECT_FALSE(m_Input->GetKey(kKeyCodeCount));
    EXPECT_FALSE(m_Input->GetKeyDown(-4));
}

// Sensitivity 3 and gravity 2 over 0.1 give steps of +0.3 and -0.2. The fourth rising step would
// reach 1.2 and is held at 1; the raw reading jumps straight between 1 and 0 without any
// smoothing.
TEST_F(InputManagerTest, KeyAxisRisesWithSensitivityAndFallsWithGravity)
{
    InputAxis& axis = UseSingleAxis(KeyAxis("Steer", "right", "left", 2, 3, false));
    const int32_t right = StringToKey("right");
    m_Input->SetKeyState(right, true);
    const float rising[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (const float expected : rising)
    {
        Frame();
        EXPECT_FLOAT_EQ(axis.GetValue(), expected);
        EXPECT_EQ(axis.GetRawValue(), 1.0f);
    }
    m_Input->SetKeyState(right, false);
    const float falling[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
    for (const float expected : falling)
    {
        Frame();
        EXPECT_NEAR(axis.GetValue(), expected, 1e-6f);
        EXPECT_EQ(axis.GetRawValue(), 0.0f);
    }
    // The tolerance above would accept a value just under zero. This check does not: gravity has
    // to stop at zero and not carry the axis to the other side.
    EXPECT_GE(axis.GetValue(), 0.0f);
}

// Starting at -0.6 with the right key down, the plain axis gains 0.3 and 0.2 and stands at -0.1,
// then gains only 0.3 and reaches 0.2. The snapping axis spends its first frame going to 0 and
// starts rising in the second, to 0.3.
TEST_F(InputManagerTest, OppositeKeyTurnsBackThroughGravityOrSnapsToZero)
{
    for (const bool snap : {false, true})
    {
        InputAxis& axis = UseSingleAxis(KeyAxis("Steer", "right", "left", 2, 3, snap));
        axis.SetValue(-0.6f);
        m_Input->SetKeyState(StringToKey("right"), true);
        Frame();
        // Without snap the sensitivity and the gravity both pull towards the new direction.
        EXPECT_NEAR(axis.GetValue(), snap ? 0.0f : -0.6f + 0.3f + 0.2f, 1e-6f) << snap;
        Frame();
        EXPECT_NEAR(axis.GetValue(), snap ? 0.3f : 0.2f, 1e-6f) << snap;
        // The next round needs a new press, and a repeated report of a key still held would not be
        // one.
        m_Input->SetKeyState(StringToKey("right"), false);
    }
}

TEST_F(InputManagerTest, BothDirectionsHeldKeepTheValueWithZeroRawReading)
{
    InputAxis& axis = UseSingleAxis(KeyAxis("Steer", "right", "left", 2, 3, true));
    axis.SetValue(0.4f);
    m_Input->SetKeyState(StringToKey("right"), true);
    m_Input->SetKeyState(StringToKey("left"), true);
    Frame();
    EXPECT_EQ(axis.GetValue(), 0.4f);
    EXPECT_EQ(m_Input->GetAxisRaw("Steer"), 0.0f);
}

TEST_F(InputManagerTest, InvertedKeyAxisRunsNegative)
{
    InputAxis axis = KeyAxis("Steer", "right", "left", 2, 3, false);
    axis.invert = true;
    InputAxis& inverted = UseSingleAxis(axis);
    m_Input->SetKeyState(StringToKey("right"), true);
    // Four steps of 0.3 are enough to reach the limit; the fifth shows that the value stays there.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(inverted.GetValue(), -1.0f);
    EXPECT_EQ(inverted.GetRawValue(), -1.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Steer"), -1.0f);
}

// Readings up to the dead value give 0 and the rest is stretched to start from 0 again: (0.595 -
// 0.19) / (1 - 0.19) = 0.5. The sign is kept, and anything beyond 1 is cut to 1.
TEST_F(InputManagerTest, JoystickAxisAppliesTheDeadZoneAndClamps)
{
    InputAxis stick("Stick");
    stick.type = InputAxis::kJoystickAxis;
    stick.dead = 0.19f;
    stick.sensitivity = 1;
    stick.joyNum = 2;
    stick.axis = 5;
    InputAxis& axis = UseSingleAxis(stick);
    struct Case
    {
        float reading, value;
    };
    for (const Case c : {Case{0.1f, 0}, Case{0.19f, 0}, Case{0.595f, 0.5f}, Case{1.5f, 1}, Case{-0.595f, -0.5f}, Case{-3, -1}})
    {
        // Row 2 matches the axis's joyNum, so the reading comes from that joystick and not from
        // the aggregate in row 0.
        m_Input->SetJoystickPosition(2, 5, c.reading);
        m_Input->ProcessInput(kFrame);
        EXPECT_NEAR(axis.GetValue(), c.value, 1e-6f) << c.reading;
        EXPECT_EQ(axis.GetRawValue(), c.reading);
        // For a joystick axis the manager's raw query answers with the processed value, while the
        // axis's own raw value above is the untouched reading, even 1.5 or -3.
        EXPECT_EQ(m_Input->GetAxisRaw("Stick"), axis.GetValue());
    }
}

// Row 0 is filled by ProcessInput from rows 1 to 11. Size is compared without sign but the sign is
// kept, so -0.7 survives; between 0.5 and -0.5 the lower row wins.
TEST_F(InputManagerTest, AnyJoystickRowTakesTheLargestReading)
{
    m_Input->SetJoystickPosition(1, 0, 0.5f);
    m_Input->SetJoystickPosition(3, 0, -0.5f);
    m_Input->SetJoystickPosition(4, 1, -0.7f);
    m_Input->SetJoystickPosition(11, 27, 0.2f);
    m_Input->ProcessInput(kFrame);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 0), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 1), -0.7f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 27), 0.2f);
    // Outside the table: reads 0, writes nothing.
    m_Input->SetJoystickPosition(12, 0, 1);
    // Laid out flat, column 28 of row 0 is column 0 of row 1, so an unchecked write would replace
    // the 0.5 that "Horizontal" is worked out from below.
    m_Input->SetJoystickPosition(0, 28, 1);
    EXPECT_EQ(m_Input->GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, -1), 0.0f);
    // The default joystick axes read row 0; "Vertical" is inverted.
    m_Input->ProcessInput(kFrame);
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), (0.5f - 0.19f) / (1 - 0.19f), 1e-6f);
    EXPECT_NEAR(m_Input->GetAxis("Vertical"), (0.7f - 0.19f) / (1 - 0.19f), 1e-6f);
}

// Mouse axes take the frame's movement times the sensitivity, with no smoothing and no delta time:
// x gives 2 x 0.5 = 1 and the vertical wheel 8 x 0.5 = 4. Axis 5 is no listed source and reads the
// vertical wheel as well.
TEST_F(InputManagerTest, MouseAxesReadMovementAndWheelsScaledBySensitivity)
{
    struct Case
    {
        int32_t axis;
        float expected;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 3}, Case{5, 4}})
    {
        InputAxis mouse("Mouse");
        mouse.type = InputAxis::kMouseMovement;
        mouse.axis = c.axis;
        mouse.sensitivity = 0.5f;
        InputAxis& axis = UseSingleAxis(mouse);
        m_Input->SetMouseDelta(Vector2f(2, 4));
        m_Input->SetMouseScrollDelta(Vector2f(6, 8));
        m_Input->ProcessInput(kFrame);
        EXPECT_EQ(axis.GetValue(), c.expected) << c.axis;
        // The raw value is the movement before the sensitivity of 0.5 is applied, hence twice the
        // expected value.
        EXPECT_EQ(axis.GetRawValue(), c.expected * 2) << c.axis;
        m_Input->InputEndFrame();
        EXPECT_EQ(m_Input->GetMouseDelta().x, 0.0f);
        EXPECT_EQ(m_Input->GetMouseScrollDelta().y, 0.0f);
    }
}

TEST_F(InputManagerTest, SameNamedAxesAnswerWithTheLargestMagnitude)
{
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    m_Input->SetKeyState(StringToKey("left"), true);
    m_Input->SetJoystickPosition(1, 0, 0.9f);
    m_Input->ProcessInput(kFrame);
    // Keys: -0.3; joystick: (0.9 - 0.19) / 0.81.
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), (0.9f - 0.19f) / 0.81f, 1e-6f);
    // The raw query picks a different winner: the key axis reads a full -1, while the joystick
    // axis still answers about 0.877.
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(m_Input->GetAxis("No such axis"), 0.0f);
    EXPECT_FALSE(m_Input->GetButton("No such axis"));
}

// Button queries look at the key state directly, so no frame has to be processed here. The axis
// type decides the rest: a mouse movement axis reports its button as held but gives no press or
// release.
TEST_F(InputManagerTest, ButtonsOfMouseMovementAxesAreHeldButNeverPressed)
{
    InputAxis mouse("Look");
    mouse.type = InputAxis::kMouseMovement;
    mouse.positiveButton = StringToKey("mouse 1");
    UseSingleAxis(mouse);
    m_Input->SetKeyState(StringToKey("mouse 1"), true);
    EXPECT_TRUE(m_Input->GetButton("Look"));
    EXPECT_FALSE(m_Input->GetButtonDown("Look"));
    m_Input->SetKeyState(StringToKey("mouse 1"), false);
    EXPECT_FALSE(m_Input->GetButtonUp("Look"));
}

TEST_F(InputManagerTest, ProcessingStepsAxesByTheFramesDeltaTime)
{
    TimeManager* time = CreateObject<TimeManager>(kMemBaseObject);
    // The overload without an argument takes its step from the manager in this slot, so it has to
    // be in place before the call below.
    SetManagerAt(kTimeManagerSlot, time);
    InputAxis& axis = UseSingleAxis(KeyAxis("Steer", "right", "left", 2, 3, false));
    m_Input->SetKeyState(StringToKey("right"), true);
    m_Input->ProcessInput();
    // Holds while the product stays below 1, where the axis is limited.
    EXPECT_FLOAT_EQ(axis.GetValue(), 3 * time->GetDeltaTime());
    Object::DestroySingle(time);
}

TEST_F(InputManagerTest, ResetInputAxesClearsEveryState)
{
    m_Input->SetKeyState(StringToKey("right"), true);
    m_Input->SetJoystickPosition(3, 3, 1);
    m_Input->SetMouseDelta(Vector2f(1, 1));
    // Lets "Horizontal" rise to 0.3 first, so that the final check proves the stored axis values
    // are cleared along with the raw state.
    m_Input->ProcessInput(kFrame);
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetKey(StringToKey("right")));
    EXPECT_EQ(m_Input->GetJoystickPosition(3, 3), 0.0f);
    EXPECT_EQ(m_Input->GetMouseDelta().x, 0.0f);
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
}

// Uses an axis whose fields differ from the defaults, so a field lost on the way shows up. The
// second half checks the generated type tree, whose versions, names and field order readers of
// stored data depend on.
TEST_F(InputManagerTest, StoredFormKeepsButtonsByNameAndRoundTrips)
{
    InputAxis custom = KeyAxis("Deal", "f15", "joystick 11 button 19", 5, 6, true);
    custom.descriptiveName = "Deal cards";
    custom.altPositiveButton = StringToKey("[+]");
    custom.joyNum = 4;
    custom.axis = 7;
    custom.invert = true;
    m_Input->GetAxes().push_back(custom);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Input, bytes, 0);
    const std::string stored(bytes.begin(), bytes.end());
    EXPECT_NE(stored.find("joystick 11 button 19"), std::string::npos);
    InputManager* copy = CreateObject<InputManager>(kMemBaseObject);
    // With the table emptied, nothing in the result can be left over from the copy's own default
    // axes.
    copy->GetAxes().clear();
    ReadObjectFromMemory(*copy, bytes, 0);
    ASSERT_EQ(copy->GetAxes().size(), 19u);
    const InputAxis& read = copy->GetAxes().back();
    EXPECT_EQ(read.GetName(), "Deal");
    EXPECT_EQ(read.descriptiveName, "Deal cards");
    EXPECT_EQ(read.positiveButton, StringToKey("f15"));
    // 350 + 20 x (11 - 1) + 19, the highest key code.
    EXPECT_EQ(read.negativeButton, 569);
    EXPECT_EQ(read.altPositiveButton, 270);
    EXPECT_EQ(read.gravity, 5.0f);
    EXPECT_EQ(read.sensitivity, 6.0f);
    EXPECT_TRUE(read.snap);
    EXPECT_TRUE(read.invert);
    EXPECT_EQ(read.joyNum, 4);
    EXPECT_EQ(read.axis, 7);
    // The name hash follows the read name, so queries find the axis.
    copy->SetKeyState(StringToKey("f15"), true);
    EXPECT_TRUE(copy->GetButtonDown("Deal"));
    Object::DestroySingle(copy);

    TypeTree tree;
    GenerateTypeTree(*m_Input, tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().FindChildByPath("m_Axes").GetNode().m_MetaFlag & 0x800u, 0x800u);
    const TypeTreeCursor axis = tree.Root().FindChildByPath("m_Axes.Array.data");
    EXPECT_STREQ(axis.Type(), "InputAxis");
    EXPECT_EQ(axis.GetNode().m_Version, 3);
    std::vector<std::string> order;
    for (TypeTreeCursor child = axis.FirstChild(); child; child = child.NextSibling())
        order.push_back(child.Name());
    // The negative button comes before the positive one in both pairs, and the order here must
    // follow the calls in the axis's Transfer.
    EXPECT_EQ(order, (std::vector<std::string>{"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton",
                                               "positiveButton", "altNegativeButton", "altPositiveButton", "gravity",
                                               "dead", "sensitivity", "snap", "invert", "type", "axis", "joyNum"}));
    // Buttons are integers in memory but strings in the stored form.
    EXPECT_STREQ(axis.FindChildByPath("positiveButton").Type(), "string");
    EXPECT_EQ(axis.FindChildByPath("positiveButton").GetNode().m_MetaFlag & 0x800u, 0x800u);
    // "invert" is the last field before the transfer aligns, and the 0x4000 bit is expected on it.
    EXPECT_EQ(axis.FindChildByPath("invert").GetNode().m_MetaFlag & 0x4000u, 0x4000u);
}

// Names are matched exactly, so "F1" is not "f1", and joysticks end at 11. A name that is present
// but unknown sets the button to 0, replacing the key of the default axis being read over, and
// code 0 never counts as pressed.
TEST_F(InputManagerTest, UnknownStoredButtonNamesNeverTrigger)
{
    StoredInputManager<> stored;
    stored.m_Axes.resize(1);
    stored.m_Axes[0].m_Name = "Help";
    stored.m_Axes[0].positiveButton = "F1";
    stored.m_Axes[0].negativeButton = "joystick 12 button 0";
    ReadCheckedFromStoredLayout(*m_Input, stored);
    ASSERT_EQ(m_Input->GetAxes().size(), 1u);
    EXPECT_EQ(m_Input->GetAxes()[0].positiveButton, 0);
    EXPECT_EQ(m_Input->GetAxes()[0].negativeButton, 0);
    m_Input->SetKeyState(StringToKey("f1"), true);
    m_Input->ProcessInput(kFrame);
    EXPECT_FALSE(m_Input->GetButton("Help"));
    EXPECT_EQ(m_Input->GetAxis("Help"), 0.0f);
}

// One stored axis of version 1 becomes four, since two "Submit" axes and one "Cancel" axis are
// appended after it.
TEST_F(InputManagerTest, CheckedReadKeepsMissingButtonsAndUpgradesVersionOne)
{
    StoredInputManager<false> stored;
    stored.version = 1;
    stored.m_Axes.resize(1);
    stored.m_Axes[0].m_Name = "Horizontal";
    stored.m_Axes[0].negativeButton = "q";
    ReadCheckedFromStoredLayout(*m_Input, stored);
    const std::vector<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 4u);
    EXPECT_EQ(axes[0].negativeButton, StringToKey("q"));
    // Read in place over the first default axis: its positive key stays.
    EXPECT_EQ(axes[0].positiveButton, StringToKey("right"));
    EXPECT_EQ(axes[1].GetName(), "Submit");
    EXPECT_EQ(axes[1].positiveButton, StringToKey("return"));
    EXPECT_EQ(axes[2].GetName(), "Submit");
    EXPECT_EQ(axes[2].altPositiveButton, StringToKey("space"));
    EXPECT_EQ(axes[3].GetName(), "Cancel");

    // The same data marked version 2 gets no additions, and the read shrinks the table from four
    // axes back to one.
    stored.version = 2;
    ReadCheckedFromStoredLayout(*m_Input, stored);
    EXPECT_EQ(m_Input->GetAxes().size(), 1u);
}

TEST_F(InputManagerTest, ResetRestoresTheDefaultTable)
{
    // Starting from two axes shows that Reset rebuilds the table: appending the defaults would
    // give 20.
    m_Input->GetAxes().resize(2);
    m_Input->Reset();
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
}
