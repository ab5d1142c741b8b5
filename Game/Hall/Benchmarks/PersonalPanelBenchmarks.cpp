// The personal popup's avatar upload: the PNG encoding of a 256 x 256 avatar, its Base64 by the
// class library against OpenSSL's EVP_EncodeBlock on the same bytes, and the upload's round trip
// (the avatar in Base64 in the query of a GET) to the scripted web server on loopback.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "ScriptAPI/ScriptTypes.h"

// OpenSSL's block encoder (libcrypto, linked through the class library). Declared here: its header
// types a global "UI", which the engine's namespace of that name clashes with in this unit.
extern "C" int EVP_EncodeBlock(unsigned char* out, const unsigned char* in, int length);

namespace GameHall::UI
{
namespace
{
constexpr int32_t kAvatarSide = 256;

class AvatarScene final : public HallUiTest
{
public:
    void TestBody() override {}
};

// A 256 x 256 avatar of noise, which compresses as little as a photo does.
sr::Ref<KolviEngine::Texture2D> NoisyAvatar()
{
    const sr::Ref<KolviEngine::Texture2D> texture =
        sr::New<KolviEngine::Texture2D>(kAvatarSide, kAvatarSide, KolviEngine::TextureFormat::RGBA32, false);
    const sr::Ref<sr::Array<KolviEngine::Color>> colors = sr::Array<KolviEngine::Color>::New(size_t(kAvatarSide * kAvatarSide));
    uint32_t state = 2024;
    for (KolviEngine::Color& color : *colors)
    {
        state = state * 1664525u + 1013904223u;
        color = KolviEngine::Color(float(state >> 24) / 255, float((state >> 16) & 255) / 255, float((state >> 8) & 255) / 255, 1);
    }
    texture->SetPixels(colors.Get());
    texture->Apply();
    return texture;
}

std::vector<uint8_t> AvatarPng(KolviEngine::Texture2D* texture)
{
    const sr::Ref<sr::Array<uint8_t>> png = texture->EncodeToPNG();
    return std::vector<uint8_t>(png->begin(), png->end());
}

void BM_AvatarPngEncoding(benchmark::State& state)
{
    AvatarScene scene;
    const sr::Ref<KolviEngine::Texture2D> avatar = NoisyAvatar();
    for (auto _ : state)
        benchmark::DoNotOptimize(avatar->EncodeToPNG());
    state.SetItemsProcessed(state.iterations() * kAvatarSide * kAvatarSide);
}
BENCHMARK(BM_AvatarPngEncoding)->Unit(benchmark::kMillisecond);

void BM_AvatarBase64(benchmark::State& state)
{
    AvatarScene scene;
    const std::vector<uint8_t> png = AvatarPng(NoisyAvatar().Get());
    for (auto _ : state)
        benchmark::DoNotOptimize(sr::Base64Encode(png));
    state.SetBytesProcessed(state.iterations() * int64_t(png.size()));
}
BENCHMARK(BM_AvatarBase64)->Unit(benchmark::kMicrosecond);

// The peer: OpenSSL's block encoder into a buffer made once.
void BM_AvatarEvpEncodeBlock(benchmark::State& state)
{
    AvatarScene scene;
    const std::vector<uint8_t> png = AvatarPng(NoisyAvatar().Get());
    std::vector<unsigned char> out((png.size() + 2) / 3 * 4 + 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), png.data(), int(png.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(png.size()));
}
BENCHMARK(BM_AvatarEvpEncodeBlock)->Unit(benchmark::kMicrosecond);

// The GET the upload sends, answered by the scripted web server; the callback hands a step to
// the main thread, as the panel's does.
void BM_AvatarUploadRoundTrip(benchmark::State& state)
{
    AvatarScene scene;
    GamePlatform::RegisterEngineCallsOnce();
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const std::string picture = sr::Base64Encode(AvatarPng(NoisyAvatar().Get()));
    const std::string path = "/" + sr::Utf16ToUtf8(HallWeb::kAvatarUploadPath);
    HttpTestPeer web(KOLVI_PYTHON, KOLVI_WEB_PEER,
                     {"{\"routes\":[{\"path\":\"" + path + "\",\"body\":\"{}\",\"params\":{\"action\":\"upload\",\"user\":\"77\",\"picture\":\"" +
                      picture + "\"}}]}"});
    const std::string escaped = KolviEngine::WWW::EscapeURL(sr::String::FromUtf8(picture).Get())->ToUtf8();
    for (auto _ : state)
    {
        std::atomic<bool> done{false};
        const auto request = GamePlatform::HttpRequest::Get(web.Url(path), [&](GamePlatform::HttpRequest& finished) {
            benchmark::DoNotOptimize(finished.get_Text());
            GamePlatform::ThreadUtil::RunOnMainThreadAndWait([&] { done = true; });
        });
        request->AddParameter(HallWeb::kAvatarActionParameter, HallWeb::kAvatarUploadAction);
        request->AddParameter(HallWeb::kAvatarUserParameter, "77");
        request->AddParameter(HallWeb::kAvatarPictureParameter, escaped);
        request->StartThread();
        while (!done.load())
            GamePlatform::MainThreadDispatcher::Shared().Pump();
        state.PauseTiming();
        // The request leaves the running list once its callback returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(picture.size()));
}
BENCHMARK(BM_AvatarUploadRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
} // namespace GameHall::UI
