/*
 * Fetches the hall's texts and switches over HTTP, parses the JSON replies and answers readers
 * from the stored values. The three fetches share one request routine that is given a type and a
 * parser; both text types end in the same parser. Texts are gathered first and stored after the
 * whole list was read, while switches are stored one by one as they are read. The request's
 * callback holds a bare `this`, so the settings object must outlive its running requests.
 */
#include "Game/Hall/Protocol/RemoteSettings.h"

#include <charconv>
#include <functional>
#include <stdexcept>

#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "ScriptAPI/Application.h"

namespace GameHall
{
namespace
{
// Log prefixes in the index order of `m_Texts` and the server's text names; index 3 is the share
// link in each, so the three must be reordered together.
constexpr const char* kTextLines[6] = {"text A: ", "text B: ", "text C: ", "share link: ", "share title: ", "text F: "};
// Names are compared exactly, capitals included: "Bank" matches and "bank" does not.
constexpr std::pair<HallFeature, const char16_t*> kFeatureNames[] = {
    {HallFeature::Bank, u"Bank"},           {HallFeature::Claims, u"Claims"}, {HallFeature::Items, u"Items"},
    {HallFeature::Share, u"Share"},         {HallFeature::Broadcast, u"Broadcast"}, {HallFeature::Profile, u"Profile"},
    {HallFeature::Pay, u"Pay"},             {HallFeature::Voice, u"Voice"},   {HallFeature::Rank, u"Rank"},
    {HallFeature::Invite, u"Invite"},
};

std::string Utf8(const std::u16string& text) { return sr::Utf16ToUtf8(text); }

// Calls `visit` for each element of the reply's list in order; nothing when the list member is
// absent. A reply of another shape raises.
void ForEachElement(const std::u16string& reply, const std::function<void(const GamePlatform::JsonValue&)>& visit)
{
    const GamePlatform::JsonValue root = GamePlatform::JsonReader::Parse(std::u16string_view(reply));
    if (!root.Is<GamePlatform::JsonObject>())
        throw std::runtime_error("the settings reply is no JSON object");
    // A missing list counts as a reply with nothing to change, whereas a list of another kind is
    // an error.
    const GamePlatform::JsonValue* list = root.Find(HallWeb::kSettingsList);
    if (!list)
        return;
    const auto* elements = list->As<GamePlatform::JsonArray>();
    if (!elements)
        throw std::runtime_error("the settings list is no array");
    for (const GamePlatform::JsonValue& element : *elements)
        visit(element);
}

// Being `noreturn`, it lets the callers read the value right after their check without a further
// branch.
[[noreturn]] void LacksMember(const char16_t* name)
{
    throw std::runtime_error("a settings element lacks its member \"" + Utf8(name) + "\" of the expected kind");
}

// The reference points into the parsed reply and must not be kept beyond the visit. A missing
// member and one of the wrong kind raise the same error.
template<class T>
const T& MemberOf(const GamePlatform::JsonValue& element, const char16_t* name)
{
    const GamePlatform::JsonValue* member = element.Find(name);
    const T* value = member ? member->As<T>() : nullptr;
    if (!value)
        LacksMember(name);
    return *value;
}

std::u16string_view TextMemberOf(const GamePlatform::JsonValue& element, const char16_t* name)
{
    const GamePlatform::JsonValue* member = element.Find(name);
    const std::optional<std::u16string_view> text = member ? member->AsText() : std::nullopt;
    if (!text)
        LacksMember(name);
    return *text;
}
} // namespace

// Tries the names first, then a number: "Pay" and "7" both give 7, and "42" gives 42 although no
// feature has that number.
std::optional<int32_t> ParseHallFeature(const std::u16string& identifier)
{
    for (const auto& [feature, name] : kFeatureNames)
        if (identifier == name)
            return static_cast<int32_t>(feature);
    const std::string digits = Utf8(identifier);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole text has to be the number. "12a" stops before the letter, "+7" fails on its sign
    // and "99999999999" is out of range, so these give none; "-3" is accepted.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

RemoteSettings& RemoteSettings::get_Instance()
{
    // Built on the first call, once even if several threads make it together. The product name is
    // read at that moment, and a null name gives an empty title.
    static RemoteSettings settings([] {
        const sr::Ref<sr::String> product = KolviEngine::Application::get_productName();
        return product ? std::u16string(product->View()) : std::u16string();
    }());
    return settings;
}

// The sixth text starts as none instead of empty, which lets get_TextF tell that no reply has
// given it yet.
RemoteSettings::RemoteSettings(std::u16string productName)
    : m_Texts{kDefaultTextA, kDefaultTextB, kDefaultTextC, kDefaultShareLink, std::move(productName), std::nullopt}
{
}

bool RemoteSettings::IsEnabled(int32_t number) const
{
    std::lock_guard lock(m_Lock);
    const auto found = m_Switches.find(number);
    // A number that was never stored counts as on: after a reply that holds just 4 as off, 4 is
    // false and 7 is true.
    return found == m_Switches.end() || found->second;
}

// Returns a copy made under the lock, so a later store can't change what the caller holds. The
// index is not checked and must be 0 to 5.
std::u16string RemoteSettings::TextAt(size_t index) const
{
    std::lock_guard lock(m_Lock);
    return m_Texts[index].value_or(std::u16string());
}

std::optional<std::u16string> RemoteSettings::get_TextF() const
{
    std::lock_guard lock(m_Lock);
    return m_Texts[5];
}

void RemoteSettings::FetchTexts() { Fetch(HallWeb::kTextsType, &RemoteSettings::ParseTexts); }
void RemoteSettings::FetchSwitches() { Fetch(HallWeb::kSwitchesType, &RemoteSettings::ParseSwitches); }
void RemoteSettings::FetchTextsEx() { Fetch(HallWeb::kTextsExType, &RemoteSettings::ParseTexts); }

void RemoteSettings::Fetch(const char* type, void (RemoteSettings::*parser)(const std::u16string&))
{
    const std::shared_ptr<GamePlatform::HttpRequest> request = GamePlatform::HttpRequest::Get(
        Utf8(ServiceUrls::get_Instance().GetSettingsUrl()), [this, parser](GamePlatform::HttpRequest& finished) {
            // A failed request leaves the current values in place; nothing is retried here.
            if (finished.IsError)
                return;
            const std::string text = finished.get_Text();
            GameCore::Log("settings reply " + text, kTag);
            (this->*parser)(sr::Utf8ToUtf16(text));
        });
    if (!request)
        return;
    // With the type as its key, a running request can be looked up by address and type. Key and
    // parameters are set before the thread starts.
    request->set_Key(type);
    request->AddParameter(HallWeb::kSettingsTypeParameter, type);
    request->AddParameter(HallWeb::kSettingsSecondParameter, "");
    request->StartThread();
}

void RemoteSettings::ParseTexts(const std::u16string& reply)
{
    // Filled without the lock and dropped if an element raises, so a faulty reply changes no text.
    std::array<std::optional<std::u16string>, 6> kept;
    try
    {
        ForEachElement(reply, [&kept](const GamePlatform::JsonValue& element) {
            const std::u16string_view name = TextMemberOf(element, HallWeb::kTextName);
            const std::u16string_view value = TextMemberOf(element, HallWeb::kTextValue);
            // Unknown names and empty values are passed over, so an empty value can't erase a
            // default. If a name comes twice, its last non-empty value stays.
            for (size_t index = 0; index < kept.size(); ++index)
                if (name == HallWeb::kTextNames[index] && !value.empty())
                    kept[index] = value;
        });
    }
    catch (const std::exception& error)
    {
        GameCore::LogWithStack(std::string("the settings texts were not read: ") + error.what(), kTag);
        return;
    }
    for (size_t index = 0; index < kept.size(); ++index)
        if (kept[index])
        {
            {
                // Locked per text and released before logging; a reader asking for two texts may
                // get one from before the reply and one from after.
                std::lock_guard lock(m_Lock);
                m_Texts[index] = kept[index];
            }
            GameCore::Log(kTextLines[index] + Utf8(*kept[index]), kTag);
        }
}

void RemoteSettings::ParseSwitches(const std::u16string& reply)
{
    // Elements before a faulty one stay stored: if the third of four is bad, the first two are
    // applied and the fourth is not reached.
    try
    {
        ForEachElement(reply, [this](const GamePlatform::JsonValue& element) {
            // Both members and the number are read before the store, so an element lacking one of
            // them changes no switch.
            const std::u16string identifier(TextMemberOf(element, HallWeb::kSwitchId));
            const bool state = MemberOf<bool>(element, HallWeb::kSwitchState);
            const std::optional<int32_t> number = ParseHallFeature(identifier);
            if (!number)
                throw std::runtime_error("\"" + Utf8(identifier) + "\" names no hall feature");
            GameCore::Log("switch " + Utf8(identifier) + " (" + std::to_string(*number) + ") " + (state ? "on" : "off"), kTag);
            std::lock_guard lock(m_Lock);
            m_Switches[*number] = state;
        });
    }
    catch (const std::exception& error)
    {
        GameCore::LogWithStack(std::string("the settings switches were not all read: ") + error.what(), kTag);
    }
}
} // namespace GameHall
