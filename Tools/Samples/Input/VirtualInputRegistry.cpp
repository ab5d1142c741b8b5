#include "Tools/Samples/Input/VirtualInputRegistry.h"

#include <string>

#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

KV_REFLECT(AxisChannel, kSampleNamespace, "AxisChannel", kSampleScriptAssembly)
{
    KV_F(name);
    KV_F(value);
    KV_M(Update);
    KV_M(GetValue);
    KV_M(GetValueRaw);
    KV_M(Remove);
}

KV_REFLECT(ButtonChannel, kSampleNamespace, "ButtonChannel", kSampleScriptAssembly)
{
    KV_F(name);
    KV_F(pressed);
    KV_F(lastPressedFrame);
    KV_F(lastReleasedFrame);
    KV_M(Pressed);
    KV_M(Released);
    KV_M(GetButton);
    KV_M(GetButtonDown);
    KV_M(GetButtonUp);
    KV_M(Remove);
}

KV_REFLECT(InputBackend, kSampleNamespace, "InputBackend", kSampleScriptAssembly)
{
    KV_F(axes);
    KV_F(buttons);
    KV_F(virtualPointerPosition);
    KV_M(GetAxis).Virtual();
    KV_M(GetButton).Virtual();
    KV_M(GetButtonDown).Virtual();
    KV_M(GetButtonUp).Virtual();
    KV_M(PressButton).Virtual();
    KV_M(ReleaseButton).Virtual();
    KV_M(SetAxisPositive).Virtual();
    KV_M(SetAxisNegative).Virtual();
    KV_M(SetAxisZero).Virtual();
    KV_M(SetAxis).Virtual();
    KV_M(GetPointerPosition).Virtual();
    KV_M(AxisExists);
    KV_M(ButtonExists);
    KV_M(RegisterAxis);
    KV_M(RegisterButton);
    KV_M(UnregisterAxis);
    KV_M(UnregisterButton);
    KV_M(FindAxis);
    KV_M(SetVirtualPointerX);
    KV_M(SetVirtualPointerY);
    KV_M(SetVirtualPointerZ);
}

KV_REFLECT(TouchInputBackend, kSampleNamespace, "TouchInputBackend", kSampleScriptAssembly) {}
KV_REFLECT(HardwareInputBackend, kSampleNamespace, "HardwareInputBackend", kSampleScriptAssembly) {}
KV_ENUM(InputBackendKind, kSampleNamespace, "InputBackendKind", kSampleScriptAssembly)
{
    e.Member("Hardware", InputBackendKind::Hardware);
    e.Member("Touch", InputBackendKind::Touch);
}

KV_REFLECT(VirtualInputRegistry, kSampleNamespace, "VirtualInputRegistry", kSampleScriptAssembly)
{
    KV_M(AxisExists);
    KV_M(ButtonExists);
    KV_M(RegisterAxis);
    KV_M(RegisterButton);
    KV_M(UnregisterAxis);
    KV_M(UnregisterButton);
    KV_M(FindAxis);
    KV_M(GetAxis);
    KV_M(GetAxisRaw);
    KV_M(GetButton);
    KV_M(GetButtonDown);
    KV_M(GetButtonUp);
    KV_M(PressButton);
    KV_M(ReleaseButton);
    KV_M(SetAxisPositive);
    KV_M(SetAxisNegative);
    KV_M(SetAxisZero);
    KV_M(SetAxis);
    KV_M(GetPointerPosition);
    KV_M(SetVirtualPointerX);
    KV_M(SetVirtualPointerY);
    KV_M(SetVirtualPointerZ);
    KV_M(SelectBackend);
}

void AxisChannel::Remove()
{
    VirtualInputRegistry::UnregisterAxis(name.Get());
}

void ButtonChannel::Pressed()
{
    if (pressed)
        return;
    pressed = true;
    lastPressedFrame = KolviEngine::Time::get_frameCount();
}

void ButtonChannel::Released()
{
    pressed = false;
    lastReleasedFrame = KolviEngine::Time::get_frameCount();
}

bool ButtonChannel::GetButtonDown() const
{
    return KolviEngine::Time::get_frameCount() == lastPressedFrame + 1;
}

bool ButtonChannel::GetButtonUp() const
{
    return KolviEngine::Time::get_frameCount() == lastReleasedFrame + 1;
}

void ButtonChannel::Remove()
{
    VirtualInputRegistry::UnregisterButton(name.Get());
}

namespace {

sr::Ref<sr::String> KeyOf(sr::String* name)
{
    return sr::Ref<sr::String>(name);
}

template <class Table>
void RegisterOnce(Table& table, sr::Ref<sr::String> name, auto channel, const char* prefix)
{
    if (table.ContainsKey(name))
    {
        const std::string text = prefix + (name ? name->ToUtf8() : std::string()) + InputBackend::kDuplicateSuffix;
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text)));
        return;
    }
    table.Add(std::move(name), std::move(channel));
}

} // namespace

bool InputBackend::AxisExists(sr::String* name) const
{
    return axes->ContainsKey(KeyOf(name));
}

bool InputBackend::ButtonExists(sr::String* name) const
{
    return buttons->ContainsKey(KeyOf(name));
}

void InputBackend::RegisterAxis(AxisChannel* channel)
{
    RegisterOnce(*axes, channel->name, sr::Ref<AxisChannel>(channel), kDuplicateAxisPrefix);
}

void InputBackend::RegisterButton(ButtonChannel* channel)
{
    RegisterOnce(*buttons, channel->name, sr::Ref<ButtonChannel>(channel), kDuplicateButtonPrefix);
}

void InputBackend::UnregisterAxis(sr::String* name)
{
    if (!name)
        sr::Throw<sr::ArgumentNullException>("Value cannot be null.\nParameter name: name");
    axes->Remove(KeyOf(name));
}

void InputBackend::UnregisterButton(sr::String* name)
{
    if (!name)
        sr::Throw<sr::ArgumentNullException>("Value cannot be null.\nParameter name: key");
    buttons->Remove(KeyOf(name));
}

sr::Ref<AxisChannel> InputBackend::FindAxis(sr::String* name)
{
    const sr::Ref<AxisChannel>* listed = axes->Find(KeyOf(name));
    return listed ? *listed : nullptr;
}

namespace {

// The listed channel of the name, or a new one registered through the registry, which lands in
// the active backend: this one, whenever the registry is what called it.
template <class Channel, class Table>
Channel& ListedOrRegistered(Table& table, sr::String* name, void (*registerChannel)(Channel*))
{
    if (sr::Ref<Channel>* listed = table.Find(KeyOf(name)))
        return **listed;
    sr::Ref<Channel> channel = sr::New<Channel>(KeyOf(name));
    registerChannel(channel.Get());
    return *sr::Autorelease(std::move(channel));
}

} // namespace

AxisChannel& TouchInputBackend::Axis(sr::String* name)
{
    return ListedOrRegistered<AxisChannel>(*axes, name, &VirtualInputRegistry::RegisterAxis);
}

ButtonChannel& TouchInputBackend::Button(sr::String* name)
{
    return ListedOrRegistered<ButtonChannel>(*buttons, name, &VirtualInputRegistry::RegisterButton);
}

float TouchInputBackend::GetAxis(sr::String* name, bool)
{
    return Axis(name).GetValue();
}

bool TouchInputBackend::GetButton(sr::String* name)
{
    return Button(name).GetButton();
}

bool TouchInputBackend::GetButtonDown(sr::String* name)
{
    return Button(name).GetButtonDown();
}

bool TouchInputBackend::GetButtonUp(sr::String* name)
{
    return Button(name).GetButtonUp();
}

void TouchInputBackend::PressButton(sr::String* name)
{
    Button(name).Pressed();
}

void TouchInputBackend::ReleaseButton(sr::String* name)
{
    Button(name).Released();
}

void TouchInputBackend::SetAxisPositive(sr::String* name)
{
    Axis(name).Update(1.0f);
}

void TouchInputBackend::SetAxisNegative(sr::String* name)
{
    Axis(name).Update(-1.0f);
}

void TouchInputBackend::SetAxisZero(sr::String* name)
{
    Axis(name).Update(0.0f);
}

void TouchInputBackend::SetAxis(sr::String* name, float value)
{
    Axis(name).Update(value);
}

float HardwareInputBackend::GetAxis(sr::String* name, bool raw)
{
    return raw ? KolviEngine::Input::GetAxisRaw(name) : KolviEngine::Input::GetAxis(name);
}

bool HardwareInputBackend::GetButton(sr::String* name)
{
    return KolviEngine::Input::GetButton(name);
}

bool HardwareInputBackend::GetButtonDown(sr::String* name)
{
    return KolviEngine::Input::GetButtonDown(name);
}

bool HardwareInputBackend::GetButtonUp(sr::String* name)
{
    return KolviEngine::Input::GetButtonUp(name);
}

void HardwareInputBackend::PressButton(sr::String*)
{
    sr::Throw<sr::Exception>(kWriteRefused);
}

void HardwareInputBackend::ReleaseButton(sr::String*)
{
    sr::Throw<sr::Exception>(kWriteRefused);
}

void HardwareInputBackend::SetAxisPositive(sr::String*)
{
    sr::Throw<sr::Exception>(kWriteRefused);
}

void HardwareInputBackend::SetAxisNegative(sr::String*)
{
    sr::Throw<sr::Exception>(kWriteRefused);
}

void HardwareInputBackend::SetAxisZero(sr::String*)
{
    sr::Throw<sr::Exception>(kWriteRefused);
}

void HardwareInputBackend::SetAxis(sr::String*, float)
{
    sr::Throw<sr::Exception>(kWriteRefused);
}

KolviEngine::Vector3 HardwareInputBackend::GetPointerPosition()
{
    return KolviEngine::Input::get_mousePosition();
}

namespace {

struct Backends
{
    sr::StaticRef<InputBackend> touch{sr::New<TouchInputBackend>().Get()};
    sr::StaticRef<InputBackend> hardware{sr::New<HardwareInputBackend>().Get()};
    InputBackend* active = hardware.Get();
};

// Made on the first use, the touch backend first; lives for the rest of the run.
Backends& GetBackends()
{
    static Backends backends;
    return backends;
}

} // namespace

InputBackend& VirtualInputRegistry::Active()
{
    return *GetBackends().active;
}

void VirtualInputRegistry::SelectBackend(InputBackendKind kind)
{
    Backends& backends = GetBackends();
    if (kind == InputBackendKind::Touch)
        backends.active = backends.touch.Get();
    else if (kind == InputBackendKind::Hardware)
        backends.active = backends.hardware.Get();
}

} // namespace KolviSamples
