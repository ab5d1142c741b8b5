#pragma once
// The hall's settings from the web server: feature switches by number (on until the server turns
// one off) and six texts, among them the link the share actions send. Each fetch is one HTTP
// request whose JSON reply is parsed on the request's own thread; every read and store goes
// through one lock, so a reader sees each switch and text either before or after a change.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Runtime/JsonReader.h"

namespace GameHall
{
// The switch numbers the hall asks for; the server names a switch by member name or number.
enum class HallFeature : int32_t
{
    Bank = 1,
    Claims = 2,
    Items = 3,
    Share = 4,
    Broadcast = 5,
    Profile = 6,
    Pay = 7,
    Voice = 8,
    Rank = 9,
    Invite = 10,
};
// The member of its exact name or decimal number (any signed 32-bit number), none otherwise.
std::optional<int32_t> ParseHallFeature(const std::u16string& identifier);

class RemoteSettings
{
public:
    static constexpr const char* kTag = "RemoteSettings";
    static constexpr const char16_t* kDefaultTextA = u"欢迎来到游戏大厅";
    static constexpr const char16_t* kDefaultTextB = u"客服电话请见官方网站";
    static constexpr const char16_t* kDefaultTextC = u"请遵守游戏规则";
    static constexpr const char16_t* kDefaultShareLink = u"http://127.0.0.1:8080/share";

    // The one instance takes the application's product name as its default share title.
    static RemoteSettings& get_Instance();
    explicit RemoteSettings(std::u16string productName);
    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // Any thread: true unless the server turned the number off.
    bool IsEnabled(int32_t number) const;
    std::u16string get_TextA() const { return TextAt(0); }
    std::u16string get_TextB() const { return TextAt(1); }
    std::u16string get_TextC() const { return TextAt(2); }
    std::u16string get_ShareLink() const { return TextAt(3); }
    std::u16string get_ShareTitle() const { return TextAt(4); }
    // None until a reply gives it.
    std::optional<std::u16string> get_TextF() const;

    // Each starts one request to the settings address; the reply is parsed on its thread.
    void FetchTexts();
    void FetchSwitches();
    void FetchTextsEx();

    // The two reply parsers: a reply of another shape is logged and changes nothing of what
    // came before the faulty element (the texts: nothing at all).
    void ParseTexts(const std::u16string& reply);
    void ParseSwitches(const std::u16string& reply);

private:
    std::u16string TextAt(size_t index) const;
    void Fetch(const char* type, void (RemoteSettings::*parser)(const std::u16string&));

    mutable std::mutex m_Lock;
    std::map<int32_t, bool> m_Switches;
    // A, B, C, the share link, the share title and F, in the order of the six names.
    std::array<std::optional<std::u16string>, 6> m_Texts;
};
} // namespace GameHall
