/*
 * Carries voice recordings to a web server and back, on two paths that meet in one clip cache. An
 * upload packs, compresses and posts the samples; the clip travels with its request and enters the
 * cache once the answer has given its number, after which the room is told. Playing by number
 * tries the cache, and otherwise downloads, unpacks, caches and plays. Answers arrive on a
 * request's thread and are queued to the main thread, so the cache and the hooks need no lock as
 * long as callers stay on that thread too.
 */
#include "Game/Platform/Bridge/VoiceMessages.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Sound/VoicePlayer.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GamePlatform {
namespace {

// A decimal 32-bit integer in the value's text form (texts and integers both occur).
std::optional<int32_t> DecimalOf(const JsonValue* value)
{
    // Takes null so that the result of a Find can be passed straight in; a missing key then reads
    // as no number.
    if (!value)
        return std::nullopt;
    // Stays empty for any other kind of value, such as an object, which the check below refuses.
    std::string text;
    if (const std::optional<std::u16string_view> string = value->AsText())
        text = sr::Utf16ToUtf8(*string);
    else if (const int64_t* integer = value->As<int64_t>())
        text = std::to_string(*integer);
    int32_t number = 0;
    // from_chars stops at the first character that is no digit, so the end is compared too: "77"
    // gives 77, while "77a", " 77" and the too large "3000000000" give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Returns a reference so that Install can assign through it. Being local to the function, the slot
// exists from its first use, whatever the order of static initialization.
VoiceService*& InstalledVoiceService()
{
    static VoiceService* installed = nullptr;
    return installed;
}

VoiceNoticeSender::Send& InstalledNoticeSender()
{
    static VoiceNoticeSender::Send send;
    return send;
}

} // namespace

void VoiceNoticeSender::Install(Send send)
{
    InstalledNoticeSender() = std::move(send);
}

bool VoiceNoticeSender::Notify(int32_t userNumber, int32_t voiceNumber)
{
    // An empty function must not be called, as that throws, so it is tested first. Nothing
    // installed and a sender that returns false end in the same log line.
    const Send& send = InstalledNoticeSender();
    if (send && send(userNumber, voiceNumber))
        return true;
    WriteLog(LogLevel::Info, VoiceService::kTag,
             "no room connection hears of the voice message " + std::to_string(voiceNumber));
    return false;
}

std::vector<uint8_t> VoiceZip::Compress(std::span<const uint8_t> bytes)
{
    // zlib's upper bound for this input, so the output fits even when the bytes do not compress.
    // compress2 then puts the real length into `size`, and the resize cuts off the unused rest,
    // which would otherwise be sent along.
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> compressed(size);
    compress2(compressed.data(), &size, bytes.data(), uLong(bytes.size()), 9);
    compressed.resize(size);
    return compressed;
}

// Inflates chunk by chunk, because the stream does not say how large its content is, and the limit
// has to hold while the output grows.
std::optional<std::vector<uint8_t>> VoiceZip::Decompress(std::span<const uint8_t> bytes, size_t limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> output;
    uint8_t chunk[16384];
    // zlib's input pointer is not const by default, but inflate only reads through it.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    while (status == Z_OK)
    {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - stream.avail_out;
        // Tested before the chunk is appended, so the output never exceeds the limit; content of
        // exactly the limit passes. The default is 20 * 44100 * 2 = 1764000 bytes.
        if (output.size() + produced > limit)
        {
            // Each way out after a successful inflateInit has to call inflateEnd, or the stream's
            // internal state leaks.
            inflateEnd(&stream);
            WriteLog(LogLevel::Error, VoiceService::kTag,
                     "a voice message inflates to more than " + std::to_string(limit) + " bytes and is refused");
            return std::nullopt;
        }
        output.insert(output.end(), chunk, chunk + produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the stream ends early
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END means that the whole stream was read and its checksum agreed. Empty, cut
    // off or damaged input ends the loop with another status, and the part already inflated is
    // dropped.
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

std::vector<uint8_t> VoicePayload::Encode(std::span<const float> samples)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (float sample : samples)
    {
        // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it
        // becomes silence first.
        const float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        // A sample of 0.5 gives 16383.5 and is cut to 16383, stored as the bytes FF 3F; -1 gives
        // -32767, so -32768 is never written.
        const auto value = static_cast<int16_t>(clamped * float(VoiceConfig::SampleScale));
        const auto bits = static_cast<uint16_t>(value);
        bytes.push_back(uint8_t(bits & 0xFF));
        bytes.push_back(uint8_t(bits >> 8));
    }
    return bytes;
}

std::vector<float> VoicePayload::Decode(std::span<const uint8_t> bytes)
{
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // Joins the low and high byte unsigned, then reads the sign: FF 3F is 16383 and becomes
        // about 0.49998. The value -32768, which Encode does not produce, would come out slightly
        // below -1.
        const auto value = static_cast<int16_t>(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
        samples[i] = float(value) / float(VoiceConfig::SampleScale);
    }
    return samples;
}

// A form body reads "+" as a space, which would spoil the Base64 on the server. "a+b" becomes
// "a%2Bb".
std::string VoiceText::EscapeForForm(std::string text)
{
    const size_t plusLength = std::strlen(kFormPlus);
    // The search goes on behind the inserted escape, so replaced text is not looked at again.
    for (size_t at = text.find(kFormPlus); at != std::string::npos; at = text.find(kFormPlus, at + std::strlen(kFormPlusEscape)))
        text.replace(at, plusLength, kFormPlusEscape);
    return text;
}

std::optional<VoiceAnswer> VoiceAnswer::Parse(const std::string& text, std::string& reason)
{
    const std::u16string answer = sr::Utf8ToUtf16(text);
    const size_t marker = answer.find(kFailureMarker);
    if (marker != std::u16string::npos && marker > 0)
    {
        reason = "the server reports a failure";
        return std::nullopt;
    }
    const JsonValue parsed = JsonReader::Parse(answer);
    const JsonValue* list = parsed.Find(kListKey);
    const JsonArray* entries = list ? list->As<JsonArray>() : nullptr;
    // The order matters: front() may only be asked once the list is known to exist and to hold
    // something. Entries after the first are not read.
    if (!entries || entries->empty() || !entries->front().Is<JsonObject>())
    {
        reason = "the answer holds no voice entry";
        return std::nullopt;
    }
    const JsonValue& entry = entries->front();
    const std::optional<int32_t> voiceId = DecimalOf(entry.Find(kVoiceIdKey));
    if (!voiceId)
    {
        reason = "the answer's voice number is no number";
        return std::nullopt;
    }
    VoiceAnswer result;
    result.voiceId = *voiceId;
    // Unlike the message number, the user number may be missing or unreadable and is then 0.
    result.userId = DecimalOf(entry.Find(kUserIdKey)).value_or(0);
    result.payload = entry.StringAt(kPayloadKey);
    return result;
}

std::shared_ptr<HttpRequest> VoiceRequests::StartUpload(const std::string& address, int32_t userId,
                                                        std::span<const uint8_t> compressed, std::any callerObject,
                                                        HttpCallback callback)
{
    std::shared_ptr<HttpRequest> request = HttpRequest::Post(address, std::move(callback));
    if (!request)
        return nullptr;
    request->AddParameter(kActionName, kUploadAction);
    request->AddParameter(kUserIdName, std::to_string(userId));
    // Escaped after the Base64 encoding, since that is what brings in the "+" characters.
    request->AddParameter(kVoiceName, VoiceText::EscapeForForm(sr::Base64Encode(compressed)));
    // Everything the request carries is set before StartThread, because from then on the other
    // thread works with it.
    request->CallerObject = std::move(callerObject);
    request->StartThread();
    return request;
}

std::shared_ptr<HttpRequest> VoiceRequests::StartDownload(const std::string& address, int32_t voiceId,
                                                          HttpCallback callback)
{
    std::shared_ptr<HttpRequest> request = HttpRequest::Post(address, std::move(callback));
    if (!request)
        return nullptr;
    request->AddParameter(kActionName, kDownloadAction);
    request->AddParameter(kVoiceIdName, std::to_string(voiceId));
    // As in the upload, the parameters have to be complete before the thread starts. No caller
    // object is needed, as the answer itself names the message.
    request->StartThread();
    return request;
}

VoiceService& VoiceService::Shared()
{
    if (VoiceService* installed = InstalledVoiceService())
        return *installed;
    // Built on the first call that finds nothing installed, with no hooks; SetHooks supplies them
    // later. It lives until the process ends, so queued answers that hold its address stay valid.
    static VoiceService service({}, MainThreadDispatcher::Shared());
    return service;
}

void VoiceService::Install(VoiceService* service)
{
    // The pointer is not owned: whoever installs a service has to call Install(nullptr) before
    // destroying it.
    InstalledVoiceService() = service;
}

void VoiceService::PauseGameSounds()
{
    if (m_Hooks.pauseSounds)
        m_Hooks.pauseSounds();
}

void VoiceService::ResumeGameSounds()
{
    if (m_Hooks.resumeSounds)
        m_Hooks.resumeSounds();
}

void VoiceService::ShowTip(const std::u16string& text, bool first, bool second, bool third, float seconds)
{
    if (m_Hooks.showTip)
        m_Hooks.showTip(text, first, second, third, seconds);
    else
        WriteLog(LogLevel::Info, kTag, "tip: " + sr::Utf16ToUtf8(text));
}

void VoiceService::Tip(const char16_t* text, bool first, bool second)
{
    ShowTip(text, first, second, false, 3.0f);
}

void VoiceService::Play(int32_t number, const VoiceClip& clip)
{
    // The samples are handed on by dereferencing the clip, so it must not be null. When there is
    // no hook and no player instance, nothing is played.
    if (m_Hooks.play)
        m_Hooks.play(number, clip);
    else if (const sr::Ref<VoicePlayer> player = BehaviourSingleton<VoicePlayer>::get_Instance())
        player->PlaySamples(number, *clip);
}

std::string VoiceService::Address(const char* purpose)
{
    // An unset hook and one that returns an empty text count the same; `purpose` only completes
    // the log line.
    std::string address = m_Hooks.voiceAddress ? m_Hooks.voiceAddress() : std::string();
    if (address.empty())
        WriteLog(LogLevel::Error, kTag, std::string("no voice address to ") + purpose);
    return address;
}

HttpCallback VoiceService::OnMainThread(void (VoiceService::*handler)(HttpRequest&))
{
    // The request thread only queues the handler; the request keeps its answer after it ends.
    return [this, handler](HttpRequest& request) {
        // The dispatcher runs the handler later, when the request's thread may have let go of it;
        // this reference keeps the request and its answer alive until then. The service is
        // captured as a bare pointer and has to outlive the queued call.
        std::shared_ptr<HttpRequest> kept = request.shared_from_this();
        m_Dispatcher.QueueOnMainThread([this, handler, kept] {
            // Stops a standard exception from a handler, or from a hook it calls, at the log, so
            // that it does not travel into the dispatcher's loop.
            try
            {
                (this->*handler)(*kept);
            }
            catch (const std::exception& error)
            {
                WriteLog(LogLevel::Error, kTag, std::string(error.what()) + " ended a voice answer");
            }
        });
    };
}

std::optional<std::vector<uint8_t>> VoiceService::Upload(std::span<const float> samples)
{
    const std::vector<uint8_t> payload = VoicePayload::Encode(samples);
    // Checked before the address is asked for, so an empty recording shows no tip and sends
    // nothing.
    if (payload.empty())
    {
        WriteLog(LogLevel::Info, kTag, "the recording holds no samples");
        return std::nullopt;
    }
    std::vector<uint8_t> compressed = VoiceZip::Compress(payload);
    const std::string address = Address("upload to");
    if (address.empty())
        return std::nullopt;
    Tip(kUploadingTip, true, false);
    // Decoded from the packed bytes instead of copied from the recording, so the sender later
    // hears the same rounded and clamped samples as the receivers.
    const auto clip = std::make_shared<const std::vector<float>>(VoicePayload::Decode(payload));
    // The clip rides along as the caller object because its number is not known before the answer.
    // It has to be stored as exactly VoiceClip, the type HandleUploadAnswer asks for.
    if (!VoiceRequests::StartUpload(address, m_Hooks.userId ? m_Hooks.userId() : 0, compressed, VoiceClip(clip),
                                    OnMainThread(&VoiceService::HandleUploadAnswer)))
        return std::nullopt;
    return compressed;
}

void VoiceService::HandleUploadAnswer(HttpRequest& request)
{
    if (!request.ResultBytes)
    {
        WriteLog(LogLevel::Info, kTag, "the voice upload got no answer");
        return;
    }
    std::string reason;
    const std::optional<VoiceAnswer> answer = VoiceAnswer::Parse(request.get_Text(), reason);
    if (!answer)
    {
        WriteLog(LogLevel::Info, kTag, "the voice upload failed: " + reason);
        Tip(kUploadFailedTip, false, true);
        return;
    }
    // The pointer form of any_cast gives null for another type instead of throwing. Caching comes
    // before the notice, so the clip is already at hand when the room hears of its number.
    if (const VoiceClip* clip = std::any_cast<VoiceClip>(&request.CallerObject))
        m_Cache.CacheClip(answer->voiceId, *clip);
    VoiceNoticeSender::Notify(answer->userId, answer->voiceId);
    Tip(kUploadedTip, false, true);
}

void VoiceService::PlayVoiceById(int32_t number)
{
    // A clip in the cache, sent or downloaded earlier, plays at once without a request.
    if (const VoiceClip* clip = m_Cache.Find(number))
    {
        Play(number, *clip);
        return;
    }
    const std::string address = Address("download from");
    if (address.empty())
        return;
    // Returns without waiting; the clip is played by HandleDownloadAnswer once the answer is in.
    VoiceRequests::StartDownload(address, number, OnMainThread(&VoiceService::HandleDownloadAnswer));
}

void VoiceService::HandleDownloadAnswer(HttpRequest& request)
{
    std::string reason;
    const std::optional<VoiceAnswer> answer = VoiceAnswer::Parse(request.get_Text(), reason);
    if (!answer)
    {
        WriteLog(LogLevel::Info, kTag, "the voice download failed: " + reason);
        Tip(kDownloadFailedTip, false, true);
        return;
    }
    // Undoes the upload's steps in reverse: Base64, then ZLIB, then samples. A failure in either
    // of the first two leaves `payload` empty, so one check covers both.
    const std::optional<std::vector<uint8_t>> compressed = sr::Base64Decode(sr::Utf16ToUtf8(answer->payload));
    const std::optional<std::vector<uint8_t>> payload = compressed ? VoiceZip::Decompress(*compressed) : std::nullopt;
    // Fewer than two bytes do not make one 16-bit sample.
    if (!payload || payload->size() < 2)
    {
        WriteLog(LogLevel::Info, kTag, "the voice message " + std::to_string(answer->voiceId) + " holds no samples");
        return;
    }
    const auto clip = std::make_shared<const std::vector<float>>(VoicePayload::Decode(*payload));
    // The cache and the playback share the same samples through the pointer, so a clip that is
    // pushed out of the cache stays valid for whoever still holds it.
    m_Cache.CacheClip(answer->voiceId, clip);
    WriteLog(LogLevel::Info, kTag, std::string(kDownloadedClipPrefix) + std::to_string(answer->voiceId) + " downloaded");
    Play(answer->voiceId, clip);
}

} // namespace GamePlatform
