/*
 * Checks phone numbers and locks a button while its label counts down. Matches reduces the text to
 * ASCII, then tries three patterns in turn. Start gives the routine runner a coroutine that
 * advances frame by frame, and a completion callback that unlocks the button and restores the idle
 * text. Both hold their own references to the widgets and test them before use.
 */
#include "Game/Hall/UI/PhoneCode.h"

#include <regex>

#include "Game/Platform/Runtime/RoutineRunner.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
namespace
{
// The digits and signs of the expressions are ASCII: a text with anything else never matches.
std::string AsciiOf(std::u16string_view text, bool& ascii)
{
    std::string out;
    ascii = true;
    for (const char16_t c : text)
    {
        if (c > 0x7f)
        {
            // The flag tells a rejected text from an empty one, since both return an empty string.
            ascii = false;
            return {};
        }
        out.push_back(char(c));
    }
    return out;
}

const std::regex& Expression(int index)
{
    // Compiled once, on first use; index runs from 0 to 2. The third takes "010-12345678" with or
    // without the hyphen.
    static const std::regex expressions[] = {std::regex(R"(^1[3-9]\d{9}$)"), std::regex(R"(^\+861[3-9]\d{9}$)"),
                                             std::regex(R"(^0\d{2,3}-?\d{7,8}$)")};
    return expressions[index];
}

void ShowSeconds(KolviEngine::UI::Text* label, int32_t seconds)
{
    if (KolviEngine::Object::IsTruthy(label))
        label->set_text(sr::Format(PhoneCodeCountdown::kFormat, seconds).Get());
}

sr::Enumerator CountDown(sr::Ref<KolviEngine::UI::Button> button, sr::Ref<KolviEngine::UI::Text> label)
{
    if (KolviEngine::Object::IsTruthy(button.Get()))
        button->set_interactable(false);
    int32_t left = PhoneCodeCountdown::kSeconds;
    ShowSeconds(label.Get(), left);
    float elapsed = 0;
    while (left > 0)
    {
        // At 0.4 s a frame, three frames reach 1.2 s and count as one second.
        while (elapsed < 1.0f)
        {
            elapsed += KolviEngine::Time::get_deltaTime();
            co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
        }
        // Time beyond the second is dropped.
        elapsed = 0;
        --left;
        // Zero is not written: after 1 the completion callback sets the idle text.
        if (left > 0)
            ShowSeconds(label.Get(), left);
    }
}
} // namespace

bool PhoneNumber::Matches(std::u16string_view text)
{
    bool ascii = false;
    const std::string digits = AsciiOf(text, ascii);
    if (!ascii)
        return false;
    for (int index = 0; index < 3; ++index)
        if (std::regex_match(digits, Expression(index)))
            return true;
    return false;
}

void PhoneCodeCountdown::Start(sr::Ref<KolviEngine::UI::Button> button, sr::Ref<KolviEngine::UI::Text> label,
                               std::u16string idleText)
{
    GamePlatform::RoutineRunner::Run(CountDown(button, label), [button, label, idleText] {
        if (KolviEngine::Object::IsTruthy(button.Get()))
            button->set_interactable(true);
        if (KolviEngine::Object::IsTruthy(label.Get()))
            label->set_text(sr::String::New(idleText).Get());
    });
}
} // namespace GameHall::UI
