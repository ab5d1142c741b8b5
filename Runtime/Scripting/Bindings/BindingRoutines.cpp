#include "Runtime/Scripting/Bindings/BindingRoutines.h"

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace {

uint8_t ColorChannelToByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

} // namespace

ColorRGBA32 ToColor32(const ColorRGBAf& color)
{
    return ColorRGBA32(ColorChannelToByte(color.r), ColorChannelToByte(color.g), ColorChannelToByte(color.b),
                       ColorChannelToByte(color.a));
}

sr::Ref<sr::Array<sr::Ref<sr::String>>> ToScriptingStringArray(const std::vector<std::string>& strings)
{
    auto array = sr::Array<sr::Ref<sr::String>>::New(strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        (*array)[i] = sr::String::FromUtf8(strings[i]);
    return array;
}
