#pragma once
// The video-texture plugin's plain interface: up to 64 players, each decoding an Ogg Theora
// stream on its own thread into three 8-bit textures (Y, Cb, Cr) that the scripts draw with their
// own materials; the rendering side fills them on render event 7. A null player gives 0, false,
// null or nothing (an aspect ratio of 1).
#include <cstdint>

namespace OggVideo {
class PlaybackState;
class PlaneTextureSet;
} // namespace OggVideo

extern "C" {
using OggVideo::PlaybackState;

// The engine's renderer numbers given to plugins.
enum OggRendererKind : int32_t
{
    kOggRendererOpenGL = 0,
    kOggRendererNone = 4,
    kOggRendererOpenGLES2 = 8,
    kOggRendererOpenGLES3 = 11,
    kOggRendererMetal = 16,
};
inline constexpr int32_t kOggUploadEvent = 7;
inline constexpr int32_t kOggPlayerSlots = 64;

PlaybackState* OggPlayerCreate();
void OggPlayerDestroy(PlaybackState* player);
bool OggPlayerOpen(PlaybackState* player, const char* path, int32_t offset, int32_t length, bool powerOfTwo,
                   bool scanDuration, int32_t framesAhead);
void OggPlayerClose(PlaybackState* player);
int32_t OggPlayerGetPictureWidth(PlaybackState* player);
int32_t OggPlayerGetPictureHeight(PlaybackState* player);
int32_t OggPlayerGetPictureX(PlaybackState* player);
int32_t OggPlayerGetPictureY(PlaybackState* player);
int32_t OggPlayerGetLumaTextureWidth(PlaybackState* player);
int32_t OggPlayerGetLumaTextureHeight(PlaybackState* player);
int32_t OggPlayerGetChromaTextureWidth(PlaybackState* player);
int32_t OggPlayerGetChromaTextureHeight(PlaybackState* player);
bool OggPlayerIsFinished(PlaybackState* player);
double OggPlayerGetDecodedTime(PlaybackState* player);
double OggPlayerGetUploadedTime(PlaybackState* player);
double OggPlayerGetTargetTime(PlaybackState* player);
void OggPlayerSetTargetTime(PlaybackState* player, double seconds);
double OggPlayerGetFrameRate(PlaybackState* player);
float OggPlayerGetAspectRatio(PlaybackState* player);
double OggPlayerSeek(PlaybackState* player, bool toKeyFrame, double seconds);
double OggPlayerGetDuration(PlaybackState* player);
uint64_t OggPlayerGetTextureHandle(PlaybackState* player, int32_t plane);
const void* OggPlayerGetTextureSet(PlaybackState* player);
void OggPlayerSetPostProcessingLevel(PlaybackState* player, int32_t level);
void OggPlayerUploadAll();
void OggPlayerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The engine's callbacks: a device event (event kind, renderer kind) and a render event.
void OggPluginSetGraphicsDevice(int32_t eventKind, int32_t rendererKind);
void OggPluginRenderEvent(int32_t eventId);
}

namespace OggVideo {
// The renderer kind the plugin was last told (none until a device event).
int32_t CurrentRendererKind();
} // namespace OggVideo
