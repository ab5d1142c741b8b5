/*
 * Turns key, mouse and joystick state into named axis values and button answers. SetKeyState and
 * SetJoystickPosition record what the devices report, ProcessInput then computes the axes from it,
 * and the getters look axes up by name. InputEndFrame must come after the frame's readers, since
 * it drops the presses, releases and movement that last one frame. Several axes may share a name:
 * a value query takes the strongest of them, a button query accepts a match on any.
 */
#include "Runtime/Player/Input/InputManager.h"

#include <cmath>

#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Player/Time/TimeManager.h"

// Name and hash change together because lookups compare the hash first; an axis with a stale hash
// would not be found.
void InputAxis::SetName(const std::string& name)
{
    m_Name = name;
    m_NameHash = HashStringFNV(m_Name.c_str());
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value carries last frame's inversion.
    if (invert)
        m_Value = -m_Value;

    switch (type)
    {
    case kJoystickAxis:
    {
        m_RawValue = input.GetJoystickPosition(joyNum, axis);
        // The dead zone applies after sensitivity, and the rest is stretched so the value leaves
        // the zone at 0 and still reaches 1. With dead 0.19 and sensitivity 1, a position of 0.595
        // gives 0.405 / 0.81 = 0.5.
        const float scaled = sensitivity * m_RawValue;
        if (scaled > 1)
            m_Value = 1;
        else if (scaled < -1)
            m_Value = -1;
        else if (-dead < scaled && scaled < dead)
            m_Value = 0;
        else if (scaled > 0)
            m_Value = (scaled - dead) / (1 - dead);
        else
            m_Value = -((-scaled - dead) / (1 - dead));
        break;
    }
    // Axis 0 and 1 are pointer movement, 3 is horizontal scroll and every other number, 2
    // included, is vertical scroll. The result is neither clamped nor scaled by time: a movement
    // of 25 at sensitivity 0.1 gives 2.5.
    case kMouseMovement:
        if (axis == 0)
            m_RawValue = input.m_MouseDelta.x;
        else if (axis == 1)
            m_RawValue = input.m_MouseDelta.y;
        else if (axis == 3)
            m_RawValue = input.m_ScrollDelta.x;
        else
            m_RawValue = input.m_ScrollDelta.y;
        m_Value = sensitivity * m_RawValue;
        break;
    case kKeyOrMouseButton:
        UpdateKeyAxis(input, deltaTime);
        break;
    default:
        break;
    }

    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

// Moves the value towards 1 or -1 by sensitivity per second while a button is held, and back to 0
// by gravity per second otherwise. At sensitivity 3 and a frame of 0.02 s the step is 0.06.
void InputAxis::UpdateKeyAxis(const InputManager& input, float deltaTime)
{
    const bool positive = input.IsPressed(positiveButton) || input.IsPressed(altPositiveButton);
    const bool negative = input.IsPressed(negativeButton) || input.IsPressed(altNegativeButton);
    m_RawValue = 0;
    // Opposite buttons together freeze the smoothed value where it is, while the raw value reads
    // 0.
    if (positive && negative)
        return;
    if (positive || negative)
    {
        // The negative direction is the mirror image of the positive one.
        const float direction = positive ? 1.0f : -1.0f;
        // Negative here means the axis still leans the other way. With snap it drops to 0 and
        // starts growing next frame; without snap gravity helps it back: -0.5 becomes -0.44, then
        // -0.38 at sensitivity and gravity 3 and 0.02 s.
        float value = m_Value * direction;
        if (snap && value < 0)
            value = 0;
        else
        {
            value += deltaTime * sensitivity;
            if (value < 0)
                value += deltaTime * gravity;
        }
        m_Value = std::min(value, 1.0f) * direction;
        m_RawValue = direction;
        return;
    }
    if (gravity != 0 && m_Value != 0)
    {
        const float fall = deltaTime * gravity;
        // Limited at 0 so the value cannot swing past rest: 0.05 with a fall of 0.06 ends at 0.
        m_Value = m_Value > 0 ? std::max(m_Value - fall, 0.0f) : std::min(m_Value + fall, 0.0f);
    }
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    ResetDefaultAxes();
}

// Clears the axis values and the device state but keeps the axis definitions.
void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    m_Axes.clear();
    ResetDefaultAxes();
}

// Code 0 counts as no button here, unlike in GetKey. The pressed bit is included so that a key
// pressed and released within one frame still acts on the axes.
bool InputManager::IsPressed(int32_t code) const
{
    return code > 0 && code < kKeyCodeCount && (m_KeyHeld[size_t(code)] || m_KeyPressed[size_t(code)]);
}

// Visits matches in list order; the hash rejects most names cheaply and the string comparison
// settles collisions.
template <class Visit>
void InputManager::ForEachAxisNamed(const std::string& name, Visit visit) const
{
    const uint32_t hash = HashStringFNV(name.c_str());
    for (const InputAxis& axis : m_Axes)
        if (axis.GetNameHash() == hash && axis.GetName() == name)
            visit(axis);
}

// Compares magnitudes but returns the signed value: -0.3 from keys beats 0.2 from a stick. On a
// tie the earlier axis wins, and an unknown name gives 0, the same as an axis at rest.
template <class Reading>
float InputManager::LargestReading(const std::string& name, Reading reading) const
{
    float best = 0;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        const float value = reading(axis);
        if (std::fabs(value) > std::fabs(best))
            best = value;
    });
    return best;
}

float InputManager::GetAxis(const std::string& name) const
{
    return LargestReading(name, [](const InputAxis& axis) { return axis.GetValue(); });
}

// Only key axes skip smoothing; joystick and mouse axes still return the value with sensitivity
// and dead zone applied.
float InputManager::GetAxisRaw(const std::string& name) const
{
    return LargestReading(name, [](const InputAxis& axis) {
        return axis.type == InputAxis::kKeyOrMouseButton ? axis.GetRawValue() : axis.GetValue();
    });
}

namespace
{
template <class Test>
bool AnyButton(const InputAxis& axis, Test test)
{
    return test(axis.positiveButton) || test(axis.negativeButton) || test(axis.altPositiveButton) ||
           test(axis.altNegativeButton);
}
} // namespace

// Asks the key state directly rather than the axis value, and for axes of every type, whereas the
// down and up queries accept key axes only.
bool InputManager::GetButton(const std::string& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        found = found || AnyButton(axis, [&](int32_t code) { return IsPressed(code); });
    });
    return found;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        // The test for codes above 0 is needed because GetKeyDown accepts code 0.
        found = found || (axis.type == InputAxis::kKeyOrMouseButton &&
                          AnyButton(axis, [&](int32_t code) { return code > 0 && GetKeyDown(code); }));
    });
    return found;
}

// True when any one of the buttons was released this frame, even if another button of the same
// axis is still held.
bool InputManager::GetButtonUp(const std::string& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        found = found || (axis.type == InputAxis::kKeyOrMouseButton &&
                          AnyButton(axis, [&](int32_t code) { return code > 0 && GetKeyUp(code); }));
    });
    return found;
}

bool InputManager::GetKey(int32_t code) const
{
    return code >= 0 && code < kKeyCodeCount && (m_KeyHeld[size_t(code)] || m_KeyPressed[size_t(code)]);
}

bool InputManager::GetKeyDown(int32_t code) const
{
    return code >= 0 && code < kKeyCodeCount && m_KeyPressed[size_t(code)];
}

bool InputManager::GetKeyUp(int32_t code) const
{
    return code >= 0 && code < kKeyCodeCount && m_KeyReleased[size_t(code)];
}

// Records changes, not repeats: reporting a held key as down again makes no new press. A press and
// release within one frame leave both bits set and the key not held, so GetKeyDown, GetKeyUp and
// GetKey are all true until InputEndFrame.
void InputManager::SetKeyState(int32_t code, bool down)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    const size_t bit = size_t(code);
    const bool wasDown = m_KeyHeld[bit];
    // The controllers are polled every frame: only a press or a release is news.
    if (down != wasDown)
        NotePictureChange();
    if (down && !wasDown)
        m_KeyPressed[bit] = true;
    if (!down && wasDown)
        m_KeyReleased[bit] = true;
    m_KeyHeld[bit] = down;
}

float InputManager::GetJoystickPosition(int32_t row, int32_t axis) const
{
    // A row or axis outside the table reads as a centred stick.
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return 0;
    return m_Joysticks[row][axis];
}

// Row 0 is recomputed from the other rows by ProcessInput, so a value stored there lasts only
// until then.
void InputManager::SetJoystickPosition(int32_t row, int32_t axis, float value)
{
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return;
    if (m_Joysticks[row][axis] != value)
        NotePictureChange();
    m_Joysticks[row][axis] = value;
}

void InputManager::ProcessInput()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time step is 0: key axes do not ramp, but joystick and mouse axes
    // still follow their devices.
    ProcessInput(time ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 gathers the strongest position of the other rows per axis, so 0.2 and -0.7 give -0.7.
    // It must be filled before the axes update, since those with joyNum 0 read it, and starts from
    // 0 so that an old deflection does not stick.
    for (int32_t axis = 0; axis < kJoystickAxes; ++axis)
    {
        float& aggregate = m_Joysticks[0][axis];
        aggregate = 0;
        for (int32_t row = 1; row < kJoystickRows; ++row)
            if (std::fabs(m_Joysticks[row][axis]) > std::fabs(aggregate))
                aggregate = m_Joysticks[row][axis];
    }
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys and joystick positions persist; only what belongs to a single frame is cleared.
void InputManager::InputEndFrame()
{
    m_KeyPressed.reset();
    m_KeyReleased.reset();
    m_MouseDelta = Vector2f(0, 0);
    m_ScrollDelta = Vector2f(0, 0);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.SetValue(0);
    // With the held bits gone, a key that is still down counts as a new press the next time it is
    // reported.
    m_KeyHeld.reset();
    m_KeyPressed.reset();
    m_KeyReleased.reset();
    for (auto& row : m_Joysticks)
        for (float& position : row)
            position = 0;
    m_MouseDelta = Vector2f(0, 0);
    m_ScrollDelta = Vector2f(0, 0);
}

namespace
{
// Members stand in the order of the table's initialisers. The type number is copied unchanged into
// the axis, and buttons are key names that StringToKey resolves when the axis is built.
struct DefaultAxis
{
    const char* name;
    int32_t type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity, dead, sensitivity;
    bool snap, invert;
    int32_t axis;
};

// The project template's axes; the last three are the "Submit" and "Cancel" axes.
constexpr DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
    {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire3", 0, "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
    {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
    {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
    {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
    {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
    {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0},
};
// Index of the first "Submit" row: rows 0 to 14 come before it. It must move when a row is added
// or removed above, and the "Submit" and "Cancel" rows must stay last.
constexpr size_t kSubmitAndCancelAxesStart = 15;

// Appends the rows from first to the table's end, without looking for axes already present: 0 adds
// all 18, 15 adds the last three.
void AppendDefaultAxes(std::vector<InputAxis>& axes, size_t first)
{
    for (size_t index = first; index < std::size(kDefaultAxes); ++index)
    {
        const DefaultAxis& row = kDefaultAxes[index];
        InputAxis axis(row.name);
        axis.type = row.type;
        axis.positiveButton = StringToKey(row.positive);
        axis.negativeButton = StringToKey(row.negative);
        axis.altPositiveButton = StringToKey(row.altPositive);
        axis.altNegativeButton = StringToKey(row.altNegative);
        axis.gravity = row.gravity;
        axis.dead = row.dead;
        axis.sensitivity = row.sensitivity;
        axis.snap = row.snap;
        axis.invert = row.invert;
        axis.axis = row.axis;
        axes.push_back(std::move(axis));
    }
}
} // namespace

// Discards the current axes, including customised ones, before the full table is added.
void InputManager::ResetDefaultAxes()
{
    m_Axes.clear();
    AppendDefaultAxes(m_Axes, 0);
}

// Meant for a list that lacks these axes; each call adds the three rows again.
void InputManager::AddSubmitAndCancelAxes()
{
    AppendDefaultAxes(m_Axes, kSubmitAndCancelAxesStart);
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerAt(kInputManagerSlot));
}

// Dereferences without a check, so the manager must exist; GetInputManagerPtr suits callers that
// can run without one.
InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}
