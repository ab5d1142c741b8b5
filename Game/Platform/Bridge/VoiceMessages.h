#pragma once
// The data side of the game's voice messages: recordings become 16-bit little-endian mono
// samples, compressed as a ZLIB stream at level 9 and sent in Base64 as a form parameter to the
// game's web server, whose answer gives the message number; the room server then hears of it
// through the room connection's voice notice, which the hall installs. Receivers download by
// number, and the last 20 clips stay cached.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GamePlatform {

struct VoiceConfig
{
    static constexpr int32_t SampleRate = 44100;
    static constexpr int32_t SampleScale = 32767;
    static constexpr int32_t MaxRecordSeconds = 20;
    static constexpr int32_t MaxCachedClips = 20;
    // The payload of the longest message: 16-bit samples for the whole recording time.
    static constexpr size_t MaxPayloadBytes = size_t(MaxRecordSeconds) * SampleRate * 2;
};

// Where the notice of a sent voice message goes (user number, message number): the hall installs
// its room connection's voice request, which sends it to the room server. Main thread.
struct VoiceNoticeSender
{
    // True when the notice went to a room connection.
    using Send = std::function<bool(int32_t userNumber, int32_t voiceNumber)>;
    static void Install(Send send);
    // False (with a log line) when nothing is installed or the sender has no room connection.
    static bool Notify(int32_t userNumber, int32_t voiceNumber);
};

struct VoiceZip
{
    static std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
    // None for bytes that are no complete ZLIB stream, and (logged) for a stream that inflates to
    // more than the limit, which is refused before anything beyond it is kept.
    static std::optional<std::vector<uint8_t>> Decompress(std::span<const uint8_t> bytes,
                                                          size_t limit = VoiceConfig::MaxPayloadBytes);
};

struct VoicePayload
{
    // Each sample times the scale, truncated toward zero (samples outside -1..1 are clamped first).
    static std::vector<uint8_t> Encode(std::span<const float> samples);
    // A trailing odd byte is ignored.
    static std::vector<float> Decode(std::span<const uint8_t> bytes);
};

struct VoiceText
{
    // The form body carries the compressed samples' Base64 unescaped: every "+" goes as its escape.
    static constexpr const char* kFormPlus = "+";
    static constexpr const char* kFormPlusEscape = "%2B";
    static std::string EscapeForForm(std::string text);
};

// What the web server's voice answer holds: {"data":[{"voiceId":"77","userId":"5","voice":"..."}]}.
struct VoiceAnswer
{
    static constexpr const char16_t* kFailureMarker = u"error";
    static constexpr const char16_t* kListKey = u"data";
    static constexpr const char16_t* kVoiceIdKey = u"voiceId";
    static constexpr const char16_t* kUserIdKey = u"userId";
    static constexpr const char16_t* kPayloadKey = u"voice";

    int32_t voiceId = 0;
    int32_t userId = 0;
    std::u16string payload;
    // None (with the reason) for an answer that reports a failure or cannot be read.
    static std::optional<VoiceAnswer> Parse(const std::string& text, std::string& reason);
};

// The requests of the voice service: an upload of a compressed recording and a download by number.
struct VoiceRequests
{
    static constexpr const char* kActionName = "action";
    static constexpr const char* kUploadAction = "upload";
    static constexpr const char* kDownloadAction = "download";
    static constexpr const char* kUserIdName = "userId";
    static constexpr const char* kVoiceName = "voice";
    static constexpr const char* kVoiceIdName = "voiceId";

    // Null when a request of the same address is running.
    static std::shared_ptr<HttpRequest> StartUpload(const std::string& address, int32_t userId,
                                                    std::span<const uint8_t> compressed, std::any callerObject,
                                                    HttpCallback callback);
    static std::shared_ptr<HttpRequest> StartDownload(const std::string& address, int32_t voiceId,
                                                      HttpCallback callback);
};

// The last clips played or sent, by message number; the oldest goes when a 21st arrives.
template <class Clip>
class VoiceClipCache
{
public:
    // A number already cached keeps its first clip.
    void CacheClip(int32_t number, Clip clip)
    {
        if (m_Clips.count(number))
            return;
        m_Clips.emplace(number, std::move(clip));
        m_Order.push_back(number);
        if (int32_t(m_Clips.size()) > VoiceConfig::MaxCachedClips && !m_Order.empty())
        {
            m_Clips.erase(m_Order.front());
            m_Order.pop_front();
        }
    }
    const Clip* Find(int32_t number) const
    {
        const auto found = m_Clips.find(number);
        return found == m_Clips.end() ? nullptr : &found->second;
    }
    size_t Count() const { return m_Clips.size(); }

private:
    std::map<int32_t, Clip> m_Clips;
    std::deque<int32_t> m_Order;
};

// A message's samples, shared by the cache and whatever plays them.
using VoiceClip = std::shared_ptr<const std::vector<float>>;

// Sends recordings and plays messages by number. The web answers are handled on the main thread
// (handed over through the dispatcher); a message's samples go to the `play` hook, by default the
// voice player's (Sound/VoicePlayer.h). The process-wide service (`Shared`) is the one the
// recorder uploads through and the player fetches from; the hall gives it what it needs of the
// game (the address, the player's number, the tip popup and the game's sounds).
class VoiceService
{
public:
    static constexpr const char* kTag = "Voice";
    static constexpr const char* kDownloadedClipPrefix = "voice_";

    // What the service needs of the game above this library; an unset hook does without it
    // (no address: nothing is sent), except `play`, which defaults to the voice player.
    struct Hooks
    {
        std::function<std::string()> voiceAddress;
        std::function<int32_t()> userId;
        std::function<void(const std::u16string& text, bool, bool, bool, float)> showTip;
        std::function<void(int32_t number, const VoiceClip& clip)> play;
        std::function<void()> pauseSounds;
        std::function<void()> resumeSounds;
    };
    static constexpr const char16_t* kUploadingTip = u"\u8bed\u97f3\u53d1\u9001\u4e2d";    // sending voice
    static constexpr const char16_t* kUploadFailedTip = u"\u8bed\u97f3\u53d1\u9001\u5931\u8d25"; // sending failed
    static constexpr const char16_t* kUploadedTip = u"\u8bed\u97f3\u5df2\u53d1\u9001";       // voice sent
    static constexpr const char16_t* kDownloadFailedTip = u"\u8bed\u97f3\u4e0b\u8f7d\u5931\u8d25"; // download failed

    VoiceService(Hooks hooks, MainThreadDispatcher& dispatcher) : m_Hooks(std::move(hooks)), m_Dispatcher(dispatcher) {}
    // The process-wide service on the shared dispatcher (main thread only), or the one installed.
    static VoiceService& Shared();
    // Tests: hands out the given service (another device's, say) until Install(nullptr).
    static void Install(VoiceService* service);
    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }

    void PauseGameSounds();
    void ResumeGameSounds();
    void ShowTip(const std::u16string& text, bool first, bool second, bool third, float seconds);

    // Encodes, compresses and uploads the recording; the compressed payload, or none when the
    // recording is empty or an upload of the address is under way.
    std::optional<std::vector<uint8_t>> Upload(std::span<const float> samples);
    // From the cache at once, else downloaded by number (not without an address).
    void PlayVoiceById(int32_t number);
    const VoiceClipCache<VoiceClip>& Cache() const { return m_Cache; }

private:
    void HandleUploadAnswer(HttpRequest& request);
    void HandleDownloadAnswer(HttpRequest& request);
    HttpCallback OnMainThread(void (VoiceService::*handler)(HttpRequest&));
    void Tip(const char16_t* text, bool first, bool second);
    void Play(int32_t number, const VoiceClip& clip);
    // The voice address, or empty (logged) when the game gave none.
    std::string Address(const char* purpose);

    Hooks m_Hooks;
    MainThreadDispatcher& m_Dispatcher;
    VoiceClipCache<VoiceClip> m_Cache;
};

} // namespace GamePlatform
