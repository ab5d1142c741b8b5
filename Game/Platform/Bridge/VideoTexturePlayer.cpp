/*
 * Drives a native video decoder from the engine's script messages and shows its output on
 * materials. Start makes the decoder and may open the file; opening copies the plane sizes and
 * computes the texture transforms. Update then wraps the decoder's textures whenever their set
 * changes, advances the play time and sends it as the decoder's target. Stopped gates Update,
 * while IsAdvancing only halts the clock. A separate updater component, shared through a static
 * reference, issues the upload event at the end of each frame.
 */
#include "Game/Platform/Bridge/VideoTexturePlayer.h"

#include <cmath>
#include <string>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Video/OggVideoPlugin.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Rendering/RenderingWrappers.h"

namespace GamePlatform {

KV_REFLECT(VideoTexturePlayer, "GamePlatform", "VideoTexturePlayer", kPlatformAssembly)
{
    KV_F(Path);
    KV_F(Materials);
    KV_F(PlayOnStart);
    KV_F(IsAdvancing);
    KV_F(LoopCount);
    KV_F(Speed);
    KV_F(ScanDuration);
    KV_F(SeekToKeyFrame);
    KV_F(NativePlayer);
    KV_F(NativeTextureSet);
    KV_F(PictureX);
    KV_F(PictureY);
    KV_F(LumaWidth);
    KV_F(LumaHeight);
    KV_F(ChromaWidth);
    KV_F(ChromaHeight);
    KV_F(LumaScale);
    KV_F(LumaOffset);
    KV_F(ChromaScale);
    KV_F(ChromaOffset);
    KV_F(PlaneTextures);
    KV_F(Time);
    KV_F(Stopped);
    KV_F(Created);
    KV_F(Finished);
    KV_F(PathIsAbsolute);
    KV_F(PictureWidth);
    KV_F(PictureHeight);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
}

KV_REFLECT(VideoTextureUpdater, "GamePlatform", "VideoTextureUpdater", kPlatformAssembly)
{
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    // OnEnable and OnDisable refer to this coroutine by kFrameLoopName, so the method's name and
    // that constant have to change together.
    KV_M(FrameLoop);
}

namespace {
constexpr const char* kPathSeparator = "/";
constexpr int32_t kPlatformIPhone = 8;
constexpr int32_t kPlatformAndroid = 11;

// The string is autoreleased, so callers use it in place and don't release it.
sr::String* Text(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

std::string HandleText(sr::IntPtr handle)
{
    return std::to_string(intptr_t(handle));
}
} // namespace

// The decoder is kept as a plain integer handle; zero, before Create and after OnDestroy, turns
// back into a null pointer.
OggVideo::PlaybackState* VideoTexturePlayer::Player() const
{
    return reinterpret_cast<OggVideo::PlaybackState*>(intptr_t(NativePlayer));
}

void VideoTexturePlayer::Start()
{
    Create();
    if (PlayOnStart)
        Open();
}

void VideoTexturePlayer::Create()
{
    // A second call keeps the existing decoder instead of taking another slot. Created stays false
    // after a failure, so a later call tries again.
    if (Created)
        return;
    NativePlayer = sr::IntPtr(reinterpret_cast<intptr_t>(OggPlayerCreate()));
    if (!Player())
    {
        WriteLog(LogLevel::Error, kTag, "no free video decoder: every plugin slot is taken");
        return;
    }
    Created = true;
}

void VideoTexturePlayer::Open()
{
    Time = 0;
    const int32_t platform = KolviEngine::Application::get_platform();
    if (platform == kPlatformIPhone || platform == kPlatformAndroid)
        OpenNatively();
    else
        StartCoroutine(OpenAfterDelay());
    Stopped = false;
    // The new component registers itself in Awake, which is how the next player to open finds it
    // and adds none.
    if (!VideoTextureUpdater::get_Instance())
        get_gameObject()->AddComponent<VideoTextureUpdater>();
}

sr::Enumerator VideoTexturePlayer::OpenAfterDelay()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kDeferredOpenSeconds);
    OpenNatively();
}

void VideoTexturePlayer::OpenNatively()
{
    // Without a path nothing is opened or logged, and the sizes keep their earlier values.
    if (!Path || Path->Length() == 0)
        return;
    std::string file = Path->ToUtf8();
    // A relative "intro.ogv" becomes the streaming assets folder, a slash and "intro.ogv".
    if (!PathIsAbsolute)
        file = KolviEngine::Application::get_streamingAssetsPath()->ToUtf8() + kPathSeparator + file;
    WriteLog(LogLevel::Info, kTag, "opening the video " + file);
    OggVideo::PlaybackState* player = Player();
    // A null decoder skips the open call and ends at the error line below with handle 0.
    if (player && OggPlayerOpen(player, file.c_str(), 0, 0, false, ScanDuration, kFramesAhead))
    {
        PictureWidth = OggPlayerGetPictureWidth(player);
        PictureHeight = OggPlayerGetPictureHeight(player);
        PictureX = OggPlayerGetPictureX(player);
        PictureY = OggPlayerGetPictureY(player);
        LumaWidth = OggPlayerGetLumaTextureWidth(player);
        LumaHeight = OggPlayerGetLumaTextureHeight(player);
        ChromaWidth = OggPlayerGetChromaTextureWidth(player);
        ChromaHeight = OggPlayerGetChromaTextureHeight(player);
        // Must follow the size reads above. CreateTextures later hands the results to the
        // materials, so they have to be ready before Update meets the new texture set.
        ComputeTextureTransforms();
        return;
    }
    WriteLog(LogLevel::Error, kTag, "the video could not be opened by the decoder " + HandleText(NativePlayer));
}

// Turns the picture's pixel rectangle into fractions of each plane. A 320 by 240 picture at (0, 0)
// in a 512 by 256 luma plane gets scale (0.625, -0.9375) and offset (0, 0.9375), so v = 0 samples
// at 0.9375 and v = 1 at 0. Chroma planes of 256 by 128 halve both picture and plane and end at
// the same fractions.
void VideoTexturePlayer::ComputeTextureTransforms()
{
    const float width = float(PictureWidth), height = float(PictureHeight);
    const float x = float(PictureX), y = float(PictureY);
    const float lumaWidth = float(LumaWidth), lumaHeight = float(LumaHeight);
    const float chromaWidth = float(ChromaWidth), chromaHeight = float(ChromaHeight);
    // The negative height flips the picture: the planes' row 0 is the top image row.
    LumaScale = {width / lumaWidth, -(height / lumaHeight)};
    LumaOffset = {x / lumaWidth, (height + y) / lumaHeight};
    // Width and height are compared separately, because chroma may be halved across while keeping
    // the full height.
    ChromaScale.x = ChromaWidth == LumaWidth ? LumaScale.x : width * 0.5f / chromaWidth;
    if (ChromaHeight == LumaHeight)
    {
        ChromaScale.y = LumaScale.y;
        // Also holds for chroma planes exactly half as wide: halving both x and the width leaves
        // the fraction unchanged.
        ChromaOffset = LumaOffset;
    }
    else
    {
        ChromaScale.y = -(height * 0.5f / chromaHeight);
        ChromaOffset = {x * 0.5f / chromaWidth, (height + y) * 0.5f / chromaHeight};
    }
}

void VideoTexturePlayer::Update()
{
    OggVideo::PlaybackState* player = Player();
    if (!player || Stopped)
        return;
    const sr::IntPtr textureSet = sr::IntPtr(reinterpret_cast<intptr_t>(OggPlayerGetTextureSet(player)));
    // The decoder's texture set is the signal for new textures. Old wrappers are unbound and
    // destroyed before new ones are made, and the handle is remembered so this happens once per
    // set.
    if (textureSet != NativeTextureSet)
    {
        ReleaseTextures();
        CreateTextures();
        NativeTextureSet = textureSet;
    }
    Stopped = OggPlayerIsFinished(player);
    if (Stopped)
    {
        // LoopCount is the number of plays left, the current one included: 3 goes to 2, then 1,
        // and the third end finishes. kPlayForever is never counted down, and 0 ends like 1.
        if (LoopCount > 1)
            --LoopCount;
        else if (LoopCount != kPlayForever)
        {
            if (Finished)
            {
                // Listeners see the play time set exactly to the end, not the overshoot of the
                // last frame.
                Time = GetEndTime();
                Finished->Invoke(sr::Ref<VideoTexturePlayer>(this));
            }
            OggPlayerSetTargetTime(player, Time);
            // Stopped stays true here unless a listener changed it, so later updates return early
            // and Finished fires once per end.
            return;
        }
        // A stream that gives no end time starts again at 0 rather than dividing by it.
        const double endTime = GetEndTime();
        // The overshoot carries into the next round: a time of 10.25 with an end of 10 continues
        // at 0.25, while the decoder itself is sent back to 0.
        Time = endTime > 0 ? std::fmod(Time, endTime) : 0.0;
        OggPlayerSeek(player, false, 0.0);
        Stopped = false;
    }
    else if (IsAdvancing)
        Time += double(KolviEngine::Time::get_deltaTime()) * std::max(double(Speed), 0.0);
    // Sent while paused too, with an unchanged time.
    OggPlayerSetTargetTime(player, Time);
}

// The order matters: the stream is closed, materials let go of the wrappers and the wrappers are
// destroyed before the decoder that owns the native textures goes. Clearing the handles last makes
// Player() null, so the getters that check it return their fallbacks.
void VideoTexturePlayer::OnDestroy()
{
    OggVideo::PlaybackState* player = Player();
    OggPlayerClose(player);
    Stopped = true;
    ReleaseTextures();
    OggPlayerDestroy(player);
    NativePlayer = sr::IntPtr{};
    NativeTextureSet = sr::IntPtr{};
    Created = false;
}

// Keeps the decoder object and the bound textures, so Open can be called again without Create.
void VideoTexturePlayer::Close()
{
    OggPlayerClose(Player());
    Stopped = true;
}

bool VideoTexturePlayer::IsPlaying() const
{
    return Player() && !Stopped && IsAdvancing;
}

void VideoTexturePlayer::Seek(double seconds)
{
    // The clock takes the time the decoder reports back, which can differ from the request, above
    // all when seeking to key frames.
    if (OggVideo::PlaybackState* player = Player())
        Time = OggPlayerSeek(player, SeekToKeyFrame, seconds);
}

float VideoTexturePlayer::GetAspectRatio() const
{
    return Player() ? OggPlayerGetAspectRatio(Player()) : 1.0f;
}

double VideoTexturePlayer::GetFrameRate() const
{
    return Player() ? OggPlayerGetFrameRate(Player()) : 1.0;
}

double VideoTexturePlayer::GetDuration() const
{
    return Player() ? OggPlayerGetDuration(Player()) : 0.0;
}

double VideoTexturePlayer::GetEndTime() const
{
    return ScanDuration ? OggPlayerGetDuration(Player()) : OggPlayerGetDecodedTime(Player());
}

// Valid for planes 0 to 2. The result is null before the first texture set arrives and after a
// release.
KolviEngine::Texture2D* VideoTexturePlayer::PlaneTexture(int32_t plane) const
{
    return PlaneTextures->begin()[plane].Get();
}

void VideoTexturePlayer::add_Finished(const sr::Ref<VideoFinishedHandler>& handler)
{
    Finished = VideoFinishedHandler::Combine(Finished, handler);
}

void VideoTexturePlayer::remove_Finished(const sr::Ref<VideoFinishedHandler>& handler)
{
    Finished = VideoFinishedHandler::Remove(Finished, handler);
}

void VideoTexturePlayer::CreateTextures()
{
    OggVideo::PlaybackState* player = Player();
    for (int32_t plane = 0; plane < 3; ++plane)
    {
        const bool luma = plane == 0;
        // Wraps a texture the decoder already has, so no pixels are copied. Plane 0 is luma;
        // planes 1 and 2 share the chroma size.
        PlaneTextures->begin()[plane] = KolviEngine::Texture2D::CreateExternalTexture(
            luma ? LumaWidth : ChromaWidth, luma ? LumaHeight : ChromaHeight, KolviEngine::TextureFormat(kPlaneFormat),
            false, false, sr::IntPtr(intptr_t(OggPlayerGetTextureHandle(player, plane))));
    }
    BindPlanes(PlaneTexture(0), PlaneTexture(1), PlaneTexture(2));
    for (const sr::Ref<KolviEngine::Material>& material : *Materials)
    {
        if (!material)
            continue;
        material->SetTextureScale(Text(kLumaProperty), LumaScale);
        material->SetTextureOffset(Text(kLumaProperty), LumaOffset);
        material->SetTextureScale(Text(kCbProperty), ChromaScale);
        material->SetTextureOffset(Text(kCbProperty), ChromaOffset);
    }
}

void VideoTexturePlayer::ReleaseTextures()
{
    // Unbinding comes first, so no material in the list still refers to a wrapper being destroyed.
    BindPlanes(nullptr, nullptr, nullptr);
    for (sr::Ref<KolviEngine::Texture2D>& texture : *PlaneTextures)
    {
        if (texture)
            KolviEngine::Object::Destroy(texture.Get());
        texture = nullptr;
    }
}

void VideoTexturePlayer::BindPlanes(KolviEngine::Texture2D* luma, KolviEngine::Texture2D* cb,
                                    KolviEngine::Texture2D* cr)
{
    for (const sr::Ref<KolviEngine::Material>& material : *Materials)
    {
        if (!material)
            continue;
        material->SetTexture(Text(kLumaProperty), luma);
        material->SetTexture(Text(kCbProperty), cb);
        material->SetTexture(Text(kCrProperty), cr);
    }
}

sr::StaticRef<VideoTextureUpdater> VideoTextureUpdater::s_Instance;

sr::Ref<VideoTextureUpdater> VideoTextureUpdater::get_Instance()
{
    return KolviEngine::Object::IsTruthy(s_Instance.Get()) ? sr::Ref<VideoTextureUpdater>(s_Instance) : nullptr;
}

void VideoTextureUpdater::Awake()
{
    // The latest component to wake takes the place of any earlier one.
    s_Instance = this;
}

void VideoTextureUpdater::OnEnable()
{
    StartCoroutine(Text(kFrameLoopName));
}

void VideoTextureUpdater::OnDisable()
{
    StopCoroutine(Text(kFrameLoopName));
}

void VideoTextureUpdater::OnDestroy()
{
    // An updater that has been replaced must not clear the reference to its successor.
    if (s_Instance.Get() == this)
        s_Instance = nullptr;
}

sr::Enumerator VideoTextureUpdater::FrameLoop()
{
    // Waiting once before the loop keeps the first event out of OnEnable, where the coroutine
    // starts, and puts it at the end of the frame like the rest.
    co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    for (;;)
    {
        KolviEngine::GL::IssuePluginEvent(kOggUploadEvent);
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    }
}

} // namespace GamePlatform
