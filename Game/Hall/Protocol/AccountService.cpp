/*
 * Sends the hall's account requests as packed records and turns the replies into events or
 * callbacks. A request fills a zeroed record and goes out through `HallClient` if there is one.
 * Replies come back through handlers that the constructor registers by main and sub id. Password
 * and look-up replies are posted as events, while submission and text replies go to `OnDone` and
 * `OnText`. `Release` ends all of this by taking off the handlers and clearing both callbacks.
 */
#include "Game/Hall/Protocol/AccountService.h"

#include <cstring>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/AccountRecords.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kAccountTag = "AccountService";
constexpr uint8_t kByName = 1;
constexpr uint8_t kByNumber = 0;

std::string Utf8Of(const std::u16string& text) { return sr::Utf16ToUtf8(text); }

std::string IdsOf(const GamePlatform::NetMessage& message)
{
    return std::to_string(message.MainId()) + "/" + std::to_string(message.SubId());
}

// The digest's hexadecimal digits in a record's text field.
template<size_t N>
void CopyDigest(int8_t (&field)[N], const std::u16string& password)
{
    // An MD5 digest is 32 digits, and the assertion keeps out fields that would cut it short. In
    // the 80-byte fields the last 48 bytes stay zero from the record's initialisation.
    const std::string digest = GamePlatform::Md5HexGbk(password);
    static_assert(N >= 32);
    std::memcpy(field, digest.data(), std::min(digest.size(), N));
}
} // namespace

KV_REFLECT(AccountService, "Kolvi.Game.Hall", "AccountService", GameCore::kGameAssembly) {}

AccountService& AccountService::get_Instance() { return GamePlatform::Singleton<AccountService>::get_Instance(); }

AccountService::AccountService() { Register(); }

void AccountService::Register()
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!hall)
        return;
    // One handler serves both outcomes, since `OnPasswordReply` tells them apart by the sub id.
    // The lambdas here hold a bare `this`, so they must not be called once the service is gone.
    const auto password = [this](const GamePlatform::NetMessage& message) { OnPasswordReply(message); };
    hall->RegisterHandler(kPasswordMain, kPasswordRefusedSub, password);
    hall->RegisterHandler(kPasswordMain, kPasswordDoneSub, password);
    hall->RegisterHandler(kSubmitMain, kOneSub, [this](const GamePlatform::NetMessage& message) { OnSubmitReply(message); });
    hall->RegisterHandler(kTextQueryMain, kOneSub, [this](const GamePlatform::NetMessage& message) { OnTextReply(message); });
    hall->RegisterHandler(kPasswordMain, kLookupSub, [this](const GamePlatform::NetMessage& message) { OnLookupReply(message); });
}

// Has to name the same five id pairs as `Register`; a pair left out would keep a handler that
// still points at this service.
void AccountService::Unregister()
{
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (!hall)
        return;
    hall->UnregisterHandler(kPasswordMain, kPasswordDoneSub);
    hall->UnregisterHandler(kPasswordMain, kPasswordRefusedSub);
    hall->UnregisterHandler(kSubmitMain, kOneSub);
    hall->UnregisterHandler(kTextQueryMain, kOneSub);
    hall->UnregisterHandler(kPasswordMain, kLookupSub);
}

void AccountService::Release()
{
    Unregister();
    ClearOnDone();
    ClearOnText();
}

void AccountService::LookupByName(const std::u16string& name)
{
    MSG_GP_LOOKUP record{};
    record.Form = kByName;
    // A name that `CopyText` turns down ends the call here, so no request goes out without its
    // name.
    if (!CopyText(record.Name, name))
        return;
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendStruct(kPasswordMain, kLookupSub, record);
}

void AccountService::LookupByNumber(int32_t number)
{
    MSG_GP_LOOKUP record{};
    record.Number = number;
    record.Form = kByNumber;
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendStruct(kPasswordMain, kLookupSub, record);
}

void AccountService::ChangePassword(const std::u16string& oldPassword, const std::u16string& newPassword)
{
    GameCore::Log("password change", kAccountTag);
    MSG_GP_C_PASSWORD_REQ record{};
    record.UserId = CurrentUserId();
    CopyText(record.ClientText, kPasswordClientText);
    CopyDigest(record.OldDigest, oldPassword);
    CopyDigest(record.NewDigest, newPassword);
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendStruct(kPasswordMain, kPasswordSub, record);
}

void AccountService::Submit(int32_t value, const std::u16string& text)
{
    MSG_GP_C_SUBMIT_REQ record{};
    record.UserId = CurrentUserId();
    record.Value = value;
    if (!CopyText(record.Text, text))
        return;
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendStruct(kSubmitMain, kOneSub, record);
}

// The parameters come in the opposite order to the record's fields: the first argument fills
// `Second`. Both copies must succeed before anything is sent.
void AccountService::SendTextQuery(const std::u16string& second, const std::u16string& first)
{
    MSG_GP_TEXT_QUERY record{};
    record.Value = MSG_GP_TEXT_QUERY::kRequestValue;
    if (!CopyText(record.First, first) || !CopyText(record.Second, second))
        return;
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendStruct(kTextQueryMain, kOneSub, record);
}

void AccountService::SendNotice(int32_t value)
{
    // The message is its two ids without a body; the value appears in the log line alone.
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendEmpty(kNoticeMain, kOneSub);
    GameCore::Log("notice " + std::to_string(value), kAccountTag);
}

void AccountService::OnPasswordReply(const GamePlatform::NetMessage& message)
{
    // `Register` ties this handler to the two outcome sub ids, so whatever is not the done id
    // counts as a refusal.
    PostResult<PasswordResultEvent>(message.SubId() == kPasswordDoneSub, {});
}

void AccountService::OnLookupReply(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_LOOKUP>(message);
    if (!record)
        return;
    // The form tells which question was answered: 0 is a look-up by number, so the name is the
    // answer and the event's number is set to 0. Any other form passes the number on and leaves
    // the name empty.
    const bool nameFound = record->Form == 0;
    const sr::Ref<LookupResultEvent> event =
        sr::New<LookupResultEvent>(nameFound, nameFound ? GameCore::RecordText(record->Name) : sr::String::Empty());
    event->Number = nameFound ? 0 : record->Number;
    PostIfDispatcherExists(event);
}

void AccountService::OnSubmitReply(const GamePlatform::NetMessage& message)
{
    if (message.MainId() != kSubmitMain || message.SubId() != kOneSub)
    {
        GameCore::Log("submit reply on " + IdsOf(message) + " is not read", kAccountTag);
        return;
    }
    const auto record = SizedRecord<MSG_GP_S_SUBMIT_RES>(message);
    if (!record)
        return;
    // The first value is the hall's verdict: 0 is a refusal, which the panel must see.
    const bool done = record->First != 0;
    GameCore::Log(done ? "submit reply: done" : "submit reply: refused", kAccountTag);
    if (OnDone)
        OnDone(done);
}

void AccountService::OnTextReply(const GamePlatform::NetMessage& message)
{
    if (message.MainId() != kTextQueryMain || message.SubId() != kOneSub)
    {
        GameCore::Log("text reply on " + IdsOf(message) + " is not read", kAccountTag);
        return;
    }
    const auto record = SizedRecord<MSG_GP_TEXT_QUERY>(message);
    if (!record)
        return;
    GameCore::Log("text reply " + GameCore::Utf8(GameCore::RecordText(record->First).Get()) + " " +
                      GameCore::Utf8(GameCore::RecordText(record->Second).Get()),
                  kAccountTag);
    // `RecordText` returns a temporary that dies at the end of this statement, so the text is
    // copied into `answer` rather than kept as a view.
    const std::u16string answer(GameCore::RecordText(record->Answer)->View());
    if (OnText)
        OnText(answer);
    else
        GameCore::Log("no listener for the text reply " + Utf8Of(answer), kAccountTag);
}
} // namespace GameHall
