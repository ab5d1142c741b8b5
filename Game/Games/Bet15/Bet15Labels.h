#pragma once
// The Bet15 views' label writes: a label that already reads so is left alone (a refresh or a
// round's bet answers rewrite mostly the same texts), and a number is made straight in UTF-16,
// without a round trip through UTF-8.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "Host/ScriptRuntime/Core/String.h"
#include "UI/Graphics/Text.h"

namespace Bet15::Scene
{
inline void LabelText(KolviEngine::UI::Text* label, std::u16string_view text)
{
    if (!label)
        return;
    const sr::Ref<sr::String> shown = label->get_text();
    if (shown && shown->View() == text)
        return;
    label->set_text(sr::Autorelease(sr::String::New(text)));
}

// The decimal number, then as much of the suffix as fits in 16 more characters.
inline void LabelNumber(KolviEngine::UI::Text* label, int64_t value, std::u16string_view suffix = {})
{
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t text[40];
    char16_t* const last = std::copy(static_cast<const char*>(digits), end, text);
    const size_t room = size_t(std::end(text) - last);
    const char16_t* const tail = std::copy_n(suffix.data(), std::min(suffix.size(), room), last);
    LabelText(label, std::u16string_view(text, size_t(tail - text)));
}
} // namespace Bet15::Scene
