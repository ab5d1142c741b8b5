#pragma once
// Turns raw key, mouse, touch-emulated mouse and joystick state into the project's named
// virtual axes and buttons. Raw state arrives between frames (key states, joystick positions,
// mouse fields); the player loop runs ProcessInput once a frame before the fixed steps and
// InputEndFrame at the end of the frame. Main thread only.
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Player/Input/KeyCodes.h"

class InputManager;

struct InputAxis
{
    enum Type : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() { SetName(""); }
    explicit InputAxis(const std::string& name) { SetName(name); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name);
    uint32_t GetNameHash() const { return m_NameHash; }
    // The smoothed value, already negated when the axis is inverted.
    float GetValue() const { return m_Value; }
    float GetRawValue() const { return m_RawValue; }
    void SetValue(float value) { m_Value = value; }

    // One frame's step of the axis from the manager's raw state.
    void Update(const InputManager& input, float deltaTime);

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    // 0 any joystick, 1..11 one joystick.
    int32_t joyNum = 0;
    int32_t type = kKeyOrMouseButton;
    // Mouse: 0 x, 1 y, 2 vertical wheel, 3 horizontal wheel; joystick: 0..27.
    int32_t axis = 0;
    float gravity = 0;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    void UpdateKeyAxis(const InputManager& input, float deltaTime);

    std::string m_Name;
    uint32_t m_NameHash = 0;
    float m_Value = 0;
    float m_RawValue = 0;
};

class InputManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kJoystickRows = 12;
    static constexpr int32_t kJoystickAxes = 28;

    InputManager(MemoryLabel label, ObjectCreationMode mode);

    // Clears every input state.
    void CheckConsistency() override;
    // The default axes, no composition text.
    void Reset() override;

    // Among the axes of that name, the reading of largest magnitude (the earlier on ties); 0
    // when there is none.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;

    // Codes outside 0..569 read false.
    bool GetKey(int32_t code) const;
    bool GetKeyDown(int32_t code) const;
    bool GetKeyUp(int32_t code) const;
    bool GetMouseButton(int32_t button) const { return GetKey(kMouseButtonKeyCode + button); }
    bool GetMouseButtonDown(int32_t button) const { return GetKeyDown(kMouseButtonKeyCode + button); }
    bool GetMouseButtonUp(int32_t button) const { return GetKeyUp(kMouseButtonKeyCode + button); }
    // Repeated reports of the same state change nothing; codes outside 0..569 are ignored.
    void SetKeyState(int32_t code, bool down);

    // Row 0 is the aggregate of all joysticks; outside the table reads 0 and is not written.
    float GetJoystickPosition(int32_t row, int32_t axis) const;
    void SetJoystickPosition(int32_t row, int32_t axis, float value);

    // Once a frame: aggregates the joysticks and steps every axis by the frame's delta time.
    void ProcessInput();
    void ProcessInput(float deltaTime);
    // Forgets the frame's presses and releases and the frame's mouse movement.
    void InputEndFrame();
    void ResetInputAxes();
    void ResetDefaultAxes();
    // Appends the two "Submit" axes and the "Cancel" axis of the default table.
    void AddSubmitAndCancelAxes();

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position)
    {
        if (position != m_MousePosition)
            NotePictureChange();
        m_MousePosition = position;
    }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta)
    {
        if (delta != Vector2f(0, 0))
            NotePictureChange();
        m_MouseDelta = delta;
    }
    const Vector2f& GetMouseScrollDelta() const { return m_ScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta)
    {
        if (delta != Vector2f(0, 0))
            NotePictureChange();
        m_ScrollDelta = delta;
    }

    void SetCompositionCursorPosition(const Vector2f& position) { m_CompositionCursorPosition = position; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }

    bool ShouldQuit() const { return m_QuitRequested; }
    void SetShouldQuit(bool quit) { m_QuitRequested = quit; }
    // A quit the shell forces (its termination) goes ahead whatever the quit message's receivers do.
    bool IsQuitForced() const { return m_QuitForced; }
    void SetQuitForced(bool forced) { m_QuitForced = forced; }
    bool GetSimulateMouseWithTouches() const { return m_MouseFromTouches; }
    void SetSimulateMouseWithTouches(bool on) { m_MouseFromTouches = on; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }

protected:
    ~InputManager() override = default;

private:
    friend struct InputAxis;
    // Held now, or went down this frame; code 0 (no key) never is.
    bool IsPressed(int32_t code) const;
    template <class Visit>
    void ForEachAxisNamed(const std::string& name, Visit visit) const;
    template <class Reading>
    float LargestReading(const std::string& name, Reading reading) const;

    std::vector<InputAxis> m_Axes;
    std::bitset<kKeyCodeCount> m_KeyHeld;
    std::bitset<kKeyCodeCount> m_KeyPressed;
    std::bitset<kKeyCodeCount> m_KeyReleased;
    Vector2f m_MouseDelta{0, 0};
    Vector2f m_ScrollDelta{0, 0};
    Vector2f m_MousePosition{0, 0};
    float m_Joysticks[kJoystickRows][kJoystickAxes] = {};
    Vector2f m_CompositionCursorPosition{0, 0};
    int32_t m_IMECompositionMode = 0;
    bool m_QuitRequested = false;
    bool m_QuitForced = false;
    bool m_MouseFromTouches = true;
};

// The manager of slot 1.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
