#pragma once
// The scripts' video component: plays an Ogg Theora file onto materials through the video plugin's
// C interface. The plugin decodes on its own thread into three 8-bit textures (Y, Cb, Cr); this
// side wraps them as engine textures, binds them with the scale and offset that crop the picture
// out of the planes, moves the play time every frame and handles loops and the end. Only times,
// sizes and texture handles cross to the plugin, never picture data. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace OggVideo {
class PlaybackState;
} // namespace OggVideo

namespace GamePlatform {

class VideoTexturePlayer;
using VideoFinishedHandler = sr::Func<void(sr::Ref<VideoTexturePlayer>)>;

class VideoTexturePlayer : public KolviEngine::UserBehaviour
{
    KV_CLASS(VideoTexturePlayer, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "VideoTexturePlayer";
    // The materials' texture properties of the three planes; the scale and offset go on the first
    // (luma) and on the second (both chroma planes share them).
    static constexpr const char* kLumaProperty = "_YTex";
    static constexpr const char* kCbProperty = "_CbTex";
    static constexpr const char* kCrProperty = "_CrTex";
    static constexpr int32_t kPlaneFormat = 1; // one 8-bit channel
    static constexpr int32_t kFramesAhead = 16;
    // Other platforms than the phones open a moment after the start.
    static constexpr float kDeferredOpenSeconds = 0.15f;
    static constexpr int32_t kPlayForever = -1;

    // Engine messages.
    void Start();
    void Update();
    void OnDestroy();

    // Makes the plugin's decoder object once; a full plugin table leaves none and logs one line.
    void Create();
    // Time 0, opens the file (now on the phones, after kDeferredOpenSeconds elsewhere) and makes
    // sure one updater issues the upload event.
    void Open();
    void Close();
    bool IsPlaying() const;
    bool IsPaused() const { return !IsAdvancing; }
    void SetPaused(bool paused) { IsAdvancing = !paused; }
    // Moves to the time the plugin reaches from the given one.
    void Seek(double seconds);
    // 1, 1 and 0 without a decoder object.
    float GetAspectRatio() const;
    double GetFrameRate() const;
    double GetDuration() const;
    // The scanned duration when the open scanned it, else the newest decoded time.
    double GetEndTime() const;

    double get_Time() const { return Time; }
    int32_t get_PictureWidth() const { return PictureWidth; }
    int32_t get_PictureHeight() const { return PictureHeight; }
    sr::Ref<sr::List<sr::Ref<KolviEngine::Material>>> get_Materials() const { return Materials; }
    KolviEngine::Texture2D* PlaneTexture(int32_t plane) const;
    void add_Finished(const sr::Ref<VideoFinishedHandler>& handler);
    void remove_Finished(const sr::Ref<VideoFinishedHandler>& handler);

    // The plugin's calls, then the texture transforms of the picture inside the planes.
    void OpenNatively();
    void ComputeTextureTransforms();
    sr::Enumerator OpenAfterDelay();

    sr::Ref<sr::String> Path;
    sr::Ref<sr::List<sr::Ref<KolviEngine::Material>>> Materials = sr::New<sr::List<sr::Ref<KolviEngine::Material>>>();
    bool PlayOnStart = true;
    bool IsAdvancing = true;
    int32_t LoopCount = kPlayForever;
    float Speed = 1.0f;
    bool ScanDuration = true;
    bool SeekToKeyFrame = false;
    sr::IntPtr NativePlayer{};
    sr::IntPtr NativeTextureSet{};
    int32_t PictureX = 0;
    int32_t PictureY = 0;
    int32_t LumaWidth = 0;
    int32_t LumaHeight = 0;
    int32_t ChromaWidth = 0;
    int32_t ChromaHeight = 0;
    KolviEngine::Vector2 LumaScale;
    KolviEngine::Vector2 LumaOffset;
    KolviEngine::Vector2 ChromaScale;
    KolviEngine::Vector2 ChromaOffset;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Texture2D>>> PlaneTextures =
        sr::Array<sr::Ref<KolviEngine::Texture2D>>::New(3);
    double Time = 0;
    bool Stopped = true;
    bool Created = false;
    sr::Ref<VideoFinishedHandler> Finished;
    bool PathIsAbsolute = false;
    int32_t PictureWidth = 0;
    int32_t PictureHeight = 0;

private:
    OggVideo::PlaybackState* Player() const;
    void CreateTextures();
    void ReleaseTextures();
    // Sets the three planes' properties on every material of the list that is there.
    void BindPlanes(KolviEngine::Texture2D* luma, KolviEngine::Texture2D* cb, KolviEngine::Texture2D* cr);
};

// Issues the plugin's upload event at the end of every frame; one for all players.
class VideoTextureUpdater : public KolviEngine::UserBehaviour
{
    KV_CLASS(VideoTextureUpdater, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFrameLoopName = "FrameLoop";

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    sr::Enumerator FrameLoop();

    // Null when none lives (also when the one held was destroyed without its message).
    static sr::Ref<VideoTextureUpdater> get_Instance();

private:
    static sr::StaticRef<VideoTextureUpdater> s_Instance;
};

} // namespace GamePlatform
