#pragma once
// The hall's account requests beside the sign-in: the password change (115/3, answered by 115/5
// or 115/6), the look-up of a player by name or number (115/10), two text submissions (112/1 and
// 117/1, whose replies reach the panel's two listeners) and a header-only notice (113/1). Made on
// first use, it registers its reply handlers on the hall client of that moment.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
// 0x80000014 PasswordResult: `Success` (the reply was 115/5).
using PasswordResultEvent = GameCore::HallStatusResultEvent;
// 0x80000033 LookupResult: `Success` (a name was found), `Message` the name, `Number`.
using LookupResultEvent = GameCore::HallResultValueEvent;

class AccountService final : public sr::Object
{
    KV_CLASS(AccountService, sr::Object)
public:
    static constexpr int32_t kPasswordMain = 115;
    static constexpr int32_t kPasswordSub = 3;
    static constexpr int32_t kPasswordDoneSub = 5;
    static constexpr int32_t kPasswordRefusedSub = 6;
    static constexpr int32_t kLookupSub = 10;
    static constexpr int32_t kSubmitMain = 112;
    static constexpr int32_t kNoticeMain = 113;
    static constexpr int32_t kTextQueryMain = 117;
    static constexpr int32_t kOneSub = 1;
    // The fixed text the password change carries.
    static constexpr const char16_t* kPasswordClientText = u"KolviHall";

    static AccountService& get_Instance();
    AccountService();

    // The panel's listeners: the 112/1 reply calls `OnDone` with its outcome (false when the
    // reply's first value is 0, the hall's refusal), the 117/1 reply `OnText`
    // with its answer; without one the reply only logs.
    std::function<void(bool)> OnDone;
    std::function<void(const std::u16string&)> OnText;
    void SetOnDone(std::function<void(bool)> listener) { OnDone = std::move(listener); }
    void ClearOnDone() { OnDone = nullptr; }
    void SetOnText(std::function<void(const std::u16string&)> listener) { OnText = std::move(listener); }
    void ClearOnText() { OnText = nullptr; }

    // On the hall client of the moment (none while the application quits).
    void Register();
    void Unregister();
    // Unregisters and clears both listeners.
    void Release();

    // Main thread. A text that does not fit its field sends nothing.
    void LookupByName(const std::u16string& name);
    void LookupByNumber(int32_t number);
    void ChangePassword(const std::u16string& oldPassword, const std::u16string& newPassword);
    void Submit(int32_t value, const std::u16string& text);
    void SendTextQuery(const std::u16string& second, const std::u16string& first);
    // The value is only logged; the notice is header-only.
    void SendNotice(int32_t value);

    void OnPasswordReply(const GamePlatform::NetMessage& message);
    void OnLookupReply(const GamePlatform::NetMessage& message);
    void OnSubmitReply(const GamePlatform::NetMessage& message);
    void OnTextReply(const GamePlatform::NetMessage& message);
};
} // namespace GameHall
