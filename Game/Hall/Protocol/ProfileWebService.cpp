/*
 * Fetches and changes a player's profile over HTTP. Query and Update each get a request from
 * NewRequest, which binds the reply handler, then add the parameters, set the key and start the
 * thread. OnQueryReply and OnUpdateReply later parse the JSON and tell Listener how it went; a
 * successful query first goes through ReadProfile into Data. Data and Listener have no lock, so
 * the listener has to be set before a request starts and Data read after the callback.
 */
#include "Game/Hall/Protocol/ProfileWebService.h"

#include <stdexcept>

#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall
{
namespace
{
// Compared with the code member inside the JSON reply, not with the status of the HTTP exchange
// itself.
constexpr int64_t kQueryDone = 200;
constexpr int64_t kQueryRefused = 400;
constexpr int64_t kUpdateCreated = 201;
constexpr int64_t kUpdateAccepted = 202;

// The exception ends the handler and is logged by the catch in NewRequest. Being noreturn, it lets
// the callers use the value right after their check.
[[noreturn]] void OfAnotherKind(const char16_t* name)
{
    throw std::runtime_error("the profile member \"" + sr::Utf16ToUtf8(name) + "\" is of another kind");
}

// The member of the kind expected, none when absent; another kind raises.
template<class T>
const T* Member(const GamePlatform::JsonValue& object, const char16_t* name)
{
    const GamePlatform::JsonValue* member = object.Find(name);
    if (!member)
        return nullptr;
    const T* value = member->As<T>();
    if (!value)
        OfAnotherKind(name);
    return value;
}

// The text member, none when absent; another kind raises.
std::optional<std::u16string_view> TextMember(const GamePlatform::JsonValue& object, const char16_t* name)
{
    // The view returned owns no text, so the callers copy it into a string while the parsed reply
    // is still alive.
    const GamePlatform::JsonValue* member = object.Find(name);
    if (!member)
        return std::nullopt;
    const std::optional<std::u16string_view> text = member->AsText();
    if (!text)
        OfAnotherKind(name);
    return text;
}

// An absent member leaves the field with its earlier text; a member that is present but empty
// overwrites it.
void Assign(std::u16string& field, const GamePlatform::JsonValue& object, const char16_t* name)
{
    if (const std::optional<std::u16string_view> value = TextMember(object, name))
        field = *value;
}

// The reply's top level, which must be an object.
GamePlatform::JsonValue ParseReply(const GamePlatform::HttpRequest& request)
{
    const std::string text = request.get_Text();
    GameCore::Log("profile reply " + text, ProfileWebService::kTag);
    GamePlatform::JsonValue reply = GamePlatform::JsonReader::Parse(std::u16string_view(sr::Utf8ToUtf16(text)));
    if (!reply.Is<GamePlatform::JsonObject>())
        throw std::runtime_error("the profile reply is no JSON object");
    return reply;
}
} // namespace

// Both operations share this one catch because the handler comes in as a member pointer. The
// service must already be owned by a shared_ptr, or shared_from_this throws. The result can be
// null, which both callers check.
std::shared_ptr<GamePlatform::HttpRequest>
ProfileWebService::NewRequest(void (ProfileWebService::*handler)(GamePlatform::HttpRequest&))
{
    // The reply holds the service alive until it was handled.
    return GamePlatform::HttpRequest::Get(
        sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetProfileUrl()),
        [self = shared_from_this(), handler](GamePlatform::HttpRequest& finished) {
            try
            {
                ((*self).*handler)(finished);
            }
            catch (const std::exception& error)
            {
                // Caught here, so the request still ends as finished.
                GameCore::LogWithStack(std::string("the profile reply was not read: ") + error.what(), kTag);
            }
        });
}

void ProfileWebService::Query(int32_t userId)
{
    const std::shared_ptr<GamePlatform::HttpRequest> request = NewRequest(&ProfileWebService::OnQueryReply);
    if (!request)
        return;
    request->AddParameter(HallWeb::kProfileActionParameter, HallWeb::kProfileQueryAction);
    request->AddParameter(HallWeb::kProfileUserParameter, std::to_string(userId));
    request->set_Key(HallWeb::kProfileQueryKey);
    // Comes last: from here on another thread works with the request, so its parameters and key
    // must be complete.
    request->StartThread();
}

void ProfileWebService::Update(int32_t userId, const Changes& changes)
{
    const std::shared_ptr<GamePlatform::HttpRequest> request = NewRequest(&ProfileWebService::OnUpdateReply);
    if (!request)
        return;
    request->AddParameter(HallWeb::kProfileActionParameter, HallWeb::kProfileUpdateAction);
    request->AddParameter(HallWeb::kProfileUserParameter, std::to_string(userId));
    // The order is that of kProfileUpdateParameters, not of Entries: the second parameter takes
    // Entries[2] and the sixth takes Entries[1]. Moving a pointer here sends its text under
    // another parameter's name.
    const std::u16string* values[8] = {&changes.Entries[0], &changes.Entries[2], &changes.Entries[5], &changes.Entries[3],
                                       &changes.Entries[4], &changes.Entries[1], &changes.Picture1,  &changes.Picture2};
    // Escaped, so a typed "&" or "=" or a picture's "+" cannot change the parameters sent.
    for (size_t index = 0; index < 8; ++index)
        request->AddParameter(HallWeb::kProfileUpdateParameters[index],
                              KolviEngine::WWW::EscapeURL(sr::String::New(*values[index]).Get())->ToUtf8());
    request->set_Key(HallWeb::kProfileUpdateKey);
    request->StartThread();
}

void ProfileWebService::OnQueryReply(GamePlatform::HttpRequest& request)
{
    const auto answer = [this](int32_t kind, bool ok, const std::u16string& text) {
        if (Listener)
            Listener->OnQueried(kind, ok, text);
    };
    // Kind 0 is used for a failed request alone; a reply that arrived without a code is still
    // answered with kind 1.
    if (request.IsError)
        return answer(0, false, kQueryFailedText);
    const GamePlatform::JsonValue reply = ParseReply(request);
    const int64_t* code = Member<int64_t>(reply, HallWeb::kProfileCode);
    if (!code)
        return answer(1, false, kQueryFailedText);
    if (*code == kQueryDone)
    {
        const std::optional<std::u16string_view> message = TextMember(reply, HallWeb::kProfileMessage);
        // A reply without a message clears the old one, unlike the members filled by ReadProfile,
        // which keep their values when absent.
        Data.Message = message ? std::optional(std::u16string(*message)) : std::nullopt;
        ReadProfile(reply);
        return answer(1, true, kQueryDoneText);
    }
    if (*code == kQueryRefused)
    {
        const std::optional<std::u16string_view> text = TextMember(reply, HallWeb::kProfileText);
        // A refusal without a text reaches the listener as an empty string, not as
        // kQueryFailedText.
        const std::u16string refusal(text.value_or(std::u16string_view()));
        GameCore::Log("the profile query was refused: " + sr::Utf16ToUtf8(refusal), kTag);
        return answer(1, false, refusal);
    }
    answer(1, false, kQueryFailedText);
}

void ProfileWebService::ReadProfile(const GamePlatform::JsonValue& reply)
{
    const GamePlatform::JsonArray* list = Member<GamePlatform::JsonArray>(reply, HallWeb::kProfileDataList);
    // A missing or empty list leaves the profile as it was, and the query still counts as done.
    if (!list || list->empty())
        return;
    // Just the first element is read; further ones are ignored.
    const GamePlatform::JsonValue& first = list->front();
    if (!first.Is<GamePlatform::JsonObject>())
        throw std::runtime_error("the profile data holds no object");
    if (const int64_t* number = Member<int64_t>(first, HallWeb::kProfileNumber))
        Data.Number = *number;
    // Names and fields are paired by index, so kProfileEntries needs a name for each of the six
    // entries, in the same order.
    for (size_t index = 0; index < Data.Entries.size(); ++index)
        Assign(Data.Entries[index], first, HallWeb::kProfileEntries[index]);
    Assign(Data.Note, first, HallWeb::kProfileNote);
    Assign(Data.Picture1, first, HallWeb::kProfilePictures[0]);
    Assign(Data.Picture2, first, HallWeb::kProfilePictures[1]);
    if (const GamePlatform::JsonValue* raw = first.Find(HallWeb::kProfileRaw))
        Data.Raw = *raw;
    Assign(Data.Extra, first, HallWeb::kProfileExtra);
    // A level outside 0 to 3 leaves State unchanged. The range is checked on the 64-bit value
    // before the cast, so 4294967298 is ignored instead of being cut down to a small number.
    if (const int64_t* level = Member<int64_t>(first, HallWeb::kProfileLevel); level && *level >= 0 && *level <= 3)
        Data.State = *level <= 1 ? 0 : static_cast<int32_t>(*level - 1);
}

void ProfileWebService::OnUpdateReply(GamePlatform::HttpRequest& request)
{
    // Failure is the starting point, and just the two accepted codes change it. A failed request,
    // a missing code and any other code all end with this text.
    std::u16string text = kUpdateFailedText;
    bool ok = false;
    if (!request.IsError)
    {
        const GamePlatform::JsonValue reply = ParseReply(request);
        const int64_t* code = Member<int64_t>(reply, HallWeb::kProfileCode);
        if (code && (*code == kUpdateCreated || *code == kUpdateAccepted))
        {
            const std::optional<std::u16string_view> replyText = TextMember(reply, HallWeb::kProfileText);
            // An accepted update without a text gives the listener an empty string. Data is not
            // touched; a new query is needed to see the change there.
            text = replyText.value_or(std::u16string_view());
            ok = true;
        }
    }
    if (Listener)
        Listener->OnUpdated(ok, text);
}
} // namespace GameHall
