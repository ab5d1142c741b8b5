#pragma once
// Input read by name through one facade, whatever produces it: the engine's own input (the
// hardware backend, active from start-up) or on-screen controls writing named channels (the touch
// backend). Each backend keeps its own channel tables, so a switch hides the other's channels.
// Plain script classes with static state; main thread only, as all script code.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

class AxisChannel final : public sr::Object
{
    KV_CLASS(AxisChannel, sr::Object)
public:
    explicit AxisChannel(sr::Ref<sr::String> channelName) : name(std::move(channelName)) {}

    void Update(float newValue) { value = newValue; }
    // The smoothed and the raw reading are both the stored number.
    float GetValue() const { return value; }
    float GetValueRaw() const { return value; }
    // Unregisters the channel's name from the active backend.
    void Remove();

    sr::Ref<sr::String> name;
    float value = 0;
};

class ButtonChannel final : public sr::Object
{
    KV_CLASS(ButtonChannel, sr::Object)
public:
    // A frame number the engine's counter never reaches.
    static constexpr int32_t kNeverFrame = -5;

    explicit ButtonChannel(sr::Ref<sr::String> channelName) : name(std::move(channelName)) {}

    // A second press while held keeps the first press's frame.
    void Pressed();
    // Records the release frame even when the button was not held.
    void Released();
    bool GetButton() const { return pressed; }
    // True in the one frame after the press (or release) was recorded, whatever order the
    // scripts of that frame run in.
    bool GetButtonDown() const;
    bool GetButtonUp() const;
    void Remove();

    sr::Ref<sr::String> name;
    bool pressed = false;
    int32_t lastPressedFrame = kNeverFrame;
    int32_t lastReleasedFrame = kNeverFrame;
};

enum class InputBackendKind : int32_t
{
    Hardware = 0,
    Touch = 1,
};
KV_ENUM_DECL(InputBackendKind);

class InputBackend : public sr::Object
{
    KV_CLASS(InputBackend, sr::Object)
public:
    using AxisTable = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<AxisChannel>>;
    using ButtonTable = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<ButtonChannel>>;

    static constexpr const char* kDuplicateAxisPrefix = "There is already a virtual axis named ";
    static constexpr const char* kDuplicateButtonPrefix = "There is already a virtual button named ";
    static constexpr const char* kDuplicateSuffix = " registered.";

    virtual float GetAxis(sr::String* name, bool raw) = 0;
    virtual bool GetButton(sr::String* name) = 0;
    virtual bool GetButtonDown(sr::String* name) = 0;
    virtual bool GetButtonUp(sr::String* name) = 0;
    virtual void PressButton(sr::String* name) = 0;
    virtual void ReleaseButton(sr::String* name) = 0;
    virtual void SetAxisPositive(sr::String* name) = 0;
    virtual void SetAxisNegative(sr::String* name) = 0;
    virtual void SetAxisZero(sr::String* name) = 0;
    virtual void SetAxis(sr::String* name, float value) = 0;
    virtual KolviEngine::Vector3 GetPointerPosition() = 0;

    bool AxisExists(sr::String* name) const;
    bool ButtonExists(sr::String* name) const;
    // A name already listed logs one error and keeps the channel listed first.
    void RegisterAxis(AxisChannel* channel);
    void RegisterButton(ButtonChannel* channel);
    // A null name raises ArgumentNullException; an unknown one is ignored.
    void UnregisterAxis(sr::String* name);
    void UnregisterButton(sr::String* name);
    // Null for an unknown name.
    sr::Ref<AxisChannel> FindAxis(sr::String* name);
    void SetVirtualPointerX(float x) { virtualPointerPosition.x = x; }
    void SetVirtualPointerY(float y) { virtualPointerPosition.y = y; }
    void SetVirtualPointerZ(float z) { virtualPointerPosition.z = z; }

    sr::Ref<AxisTable> axes = sr::New<AxisTable>();
    sr::Ref<ButtonTable> buttons = sr::New<ButtonTable>();
    KolviEngine::Vector3 virtualPointerPosition{0, 0, 0};
};

// Values come from the channels; the first use of an unknown name registers a channel for it.
class TouchInputBackend final : public InputBackend
{
    KV_CLASS(TouchInputBackend, InputBackend)
public:
    float GetAxis(sr::String* name, bool raw) override;
    bool GetButton(sr::String* name) override;
    bool GetButtonDown(sr::String* name) override;
    bool GetButtonUp(sr::String* name) override;
    void PressButton(sr::String* name) override;
    void ReleaseButton(sr::String* name) override;
    void SetAxisPositive(sr::String* name) override;
    void SetAxisNegative(sr::String* name) override;
    void SetAxisZero(sr::String* name) override;
    void SetAxis(sr::String* name, float value) override;
    KolviEngine::Vector3 GetPointerPosition() override { return virtualPointerPosition; }

private:
    AxisChannel& Axis(sr::String* name);
    ButtonChannel& Button(sr::String* name);
};

// Values come from the engine's input; the tables are never read, and writing raises.
class HardwareInputBackend final : public InputBackend
{
    KV_CLASS(HardwareInputBackend, InputBackend)
public:
    static constexpr const char* kWriteRefused =
        "The hardware input backend takes its values from the engine; virtual input cannot be set on it.";

    float GetAxis(sr::String* name, bool raw) override;
    bool GetButton(sr::String* name) override;
    bool GetButtonDown(sr::String* name) override;
    bool GetButtonUp(sr::String* name) override;
    void PressButton(sr::String* name) override;
    void ReleaseButton(sr::String* name) override;
    void SetAxisPositive(sr::String* name) override;
    void SetAxisNegative(sr::String* name) override;
    void SetAxisZero(sr::String* name) override;
    void SetAxis(sr::String* name, float value) override;
    KolviEngine::Vector3 GetPointerPosition() override;
};

// Every operation forwards to the active backend. The backends are made on first use, the
// hardware one active; only SelectBackend changes that.
class VirtualInputRegistry final : public sr::Object
{
    KV_CLASS(VirtualInputRegistry, sr::Object)
public:
    static bool AxisExists(sr::String* name) { return Active().AxisExists(name); }
    static bool ButtonExists(sr::String* name) { return Active().ButtonExists(name); }
    static void RegisterAxis(AxisChannel* channel) { Active().RegisterAxis(channel); }
    static void RegisterButton(ButtonChannel* channel) { Active().RegisterButton(channel); }
    static void UnregisterAxis(sr::String* name) { Active().UnregisterAxis(name); }
    static void UnregisterButton(sr::String* name) { Active().UnregisterButton(name); }
    static sr::Ref<AxisChannel> FindAxis(sr::String* name) { return Active().FindAxis(name); }
    static float GetAxis(sr::String* name) { return Active().GetAxis(name, false); }
    static float GetAxisRaw(sr::String* name) { return Active().GetAxis(name, true); }
    static bool GetButton(sr::String* name) { return Active().GetButton(name); }
    static bool GetButtonDown(sr::String* name) { return Active().GetButtonDown(name); }
    static bool GetButtonUp(sr::String* name) { return Active().GetButtonUp(name); }
    static void PressButton(sr::String* name) { Active().PressButton(name); }
    static void ReleaseButton(sr::String* name) { Active().ReleaseButton(name); }
    static void SetAxisPositive(sr::String* name) { Active().SetAxisPositive(name); }
    static void SetAxisNegative(sr::String* name) { Active().SetAxisNegative(name); }
    static void SetAxisZero(sr::String* name) { Active().SetAxisZero(name); }
    static void SetAxis(sr::String* name, float value) { Active().SetAxis(name, value); }
    static KolviEngine::Vector3 GetPointerPosition() { return Active().GetPointerPosition(); }
    static void SetVirtualPointerX(float x) { Active().SetVirtualPointerX(x); }
    static void SetVirtualPointerY(float y) { Active().SetVirtualPointerY(y); }
    static void SetVirtualPointerZ(float z) { Active().SetVirtualPointerZ(z); }
    // Any value but the two kinds changes nothing.
    static void SelectBackend(InputBackendKind kind);

private:
    static InputBackend& Active();
};

} // namespace KolviSamples
