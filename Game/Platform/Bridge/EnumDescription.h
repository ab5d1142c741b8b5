#pragma once
// The display text of an enumeration member (or type): an attribute holding one text, set by its
// constructor and read back by its getter.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GamePlatform
{
class EnumDescription final : public sr::Attribute
{
    KV_CLASS(EnumDescription, sr::Attribute)
public:
    EnumDescription() = default;
    explicit EnumDescription(std::u16string_view text) : m_Text(sr::String::New(text)) {}
    sr::Ref<sr::String> get_Text() const { return m_Text; }

private:
    sr::Ref<sr::String> m_Text;
};
} // namespace GamePlatform
