#pragma once
// What the phone registration and the phone binding share: the phone number check and the
// 60-second lock of the button that asks the hall for a code by SMS. Main thread.
#include <string>
#include <string_view>

#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
struct PhoneNumber
{
    // A mobile number (11 digits from 13 to 19, or the same after +86) or a fixed line with its
    // area code; the first expression that matches decides.
    static bool Matches(std::u16string_view text);
};

struct PhoneCodeCountdown
{
    static constexpr int32_t kSeconds = 60;
    // {0}: the seconds left.
    static constexpr const char16_t* kFormat = u"{0}秒";

    // Locks the button and counts its label down once a second from 60 to 1, then unlocks it and
    // restores the idle text. The count runs on its own host object, so that it goes on while
    // the panel is hidden; a destroyed button or label is left alone.
    static void Start(sr::Ref<KolviEngine::UI::Button> button, sr::Ref<KolviEngine::UI::Text> label,
                      std::u16string idleText);
};
} // namespace GameHall::UI
