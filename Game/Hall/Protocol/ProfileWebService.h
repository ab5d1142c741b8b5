#pragma once
// The web client of the hall's profile form: it reads the player's profile from the web server
// and sends changes back, each an HTTP request with a JSON reply. The replies are handled on the
// request's worker thread, which writes the profile and calls the listener.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Runtime/JsonReader.h"

namespace GameHall
{
// The profile as the last successful query gave it, member by member.
struct ProfileData
{
    int64_t Number = 0;
    GamePlatform::JsonValue Raw;
    std::array<std::u16string, 6> Entries;
    std::u16string Note;
    // The reply's top-level message; none when it has none.
    std::optional<std::u16string> Message;
    std::u16string Picture1, Picture2;
    std::u16string Extra;
    // -1 until a reply's level sets it: levels 0 and 1 give 0, 2 gives 1, 3 gives 2.
    int32_t State = -1;
};

// The profile panel: called on the request's worker thread.
class IProfileListener
{
public:
    virtual ~IProfileListener() = default;
    // Kind 0: the request failed; kind 1: the server answered.
    virtual void OnQueried(int32_t kind, bool ok, const std::u16string& text) = 0;
    virtual void OnUpdated(bool ok, const std::u16string& text) = 0;
};

class ProfileWebService : public std::enable_shared_from_this<ProfileWebService>
{
public:
    static constexpr const char* kTag = "ProfileWebService";
    static constexpr const char16_t* kQueryDoneText = u"资料读取成功";
    static constexpr const char16_t* kQueryFailedText = u"资料读取失败";
    static constexpr const char16_t* kUpdateFailedText = u"资料修改失败";

    struct Changes
    {
        std::array<std::u16string, 6> Entries;
        std::u16string Picture1, Picture2;
    };

    void SetListener(std::shared_ptr<IProfileListener> listener) { Listener = std::move(listener); }
    // Written by the worker thread of a reply; read it once the listener was called.
    ProfileData& get_Data() { return Data; }
    // Each starts its request to the profile address; the reply reaches the listener.
    void Query(int32_t userId);
    void Update(int32_t userId, const Changes& changes);

    void OnQueryReply(GamePlatform::HttpRequest& request);
    void OnUpdateReply(GamePlatform::HttpRequest& request);

    ProfileData Data;
    std::shared_ptr<IProfileListener> Listener;

private:
    std::shared_ptr<GamePlatform::HttpRequest> NewRequest(void (ProfileWebService::*handler)(GamePlatform::HttpRequest&));
    void ReadProfile(const GamePlatform::JsonValue& reply);
};
} // namespace GameHall
