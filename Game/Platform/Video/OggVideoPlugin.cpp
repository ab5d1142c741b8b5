/*
 * Hands out video players through a flat C interface and fills their textures when a render event
 * arrives. Creating a player puts it in a shared table; the render event walks that table under
 * its lock and lets each player upload. The per-player functions forward to the player itself
 * without taking the lock, turn its milliseconds into seconds and answer a null player with a
 * neutral value. A player's pointer is therefore valid from its creation until its destruction,
 * and callers must not use it afterwards.
 */
#include "Game/Platform/Video/OggVideoPlugin.h"

#include <GLES2/gl2.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Game/Platform/Video/PlaybackState.h"

namespace OggVideo {
namespace {

// Relaxed access is enough because the number stands alone: no other data is published through it.
std::atomic<int32_t> g_RendererKind{kOggRendererNone};

// The 64 player slots and their lock; set up by the first OggPlayerCreate.
struct PlayerTable
{
    std::mutex lock;
    std::array<PlaybackState*, kOggPlayerSlots> slots{};
};
// Stays null until the table is first needed, so an upload that comes earlier can return without
// building one.
std::atomic<PlayerTable*> g_PlayerTable{nullptr};

PlayerTable& Players()
{
    // The static's initialiser runs once even if several threads arrive together. The table is
    // never deleted, so a pointer loaded from g_PlayerTable stays valid for the life of the
    // process.
    static PlayerTable* const table = [] {
        auto* made = new PlayerTable;
        // Stored only after construction; the release pairs with the acquire in
        // OggPlayerUploadAll, which thus sees a complete table.
        g_PlayerTable.store(made, std::memory_order_release);
        return made;
    }();
    return *table;
}

} // namespace

int32_t CurrentRendererKind()
{
    return g_RendererKind.load(std::memory_order_relaxed);
}

} // namespace OggVideo

using OggVideo::PlaybackState;

extern "C" {

void OggPlayerLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

// Takes the first empty slot. From then on upload passes reach the player, even before it is
// opened. With all 64 slots taken, the new player is deleted again and the result is null.
PlaybackState* OggPlayerCreate()
{
    auto* player = new PlaybackState;
    OggVideo::PlayerTable& table = OggVideo::Players();
    {
        std::lock_guard lock(table.lock);
        for (PlaybackState*& slot : table.slots)
            if (!slot)
            {
                slot = player;
                return player;
            }
    }
    delete player;
    return nullptr;
}

void OggPlayerDestroy(PlaybackState* player)
{
    if (!player)
        return;
    // The slot is emptied under the lock before the delete. An upload pass holds the same lock
    // throughout, so it has either finished with this player or will no longer find it. The delete
    // itself runs after the lock is released, so closing one player doesn't hold up the others.
    OggVideo::PlayerTable& table = OggVideo::Players();
    {
        std::lock_guard lock(table.lock);
        for (PlaybackState*& slot : table.slots)
            if (slot == player)
                slot = nullptr;
    }
    delete player; // closes it and releases its textures
}

bool OggPlayerOpen(PlaybackState* player, const char* path, int32_t offset, int32_t length, bool powerOfTwo,
                   bool scanDuration, int32_t framesAhead)
{
    return player && player->Open(path, offset, length, powerOfTwo, scanDuration, framesAhead);
}

void OggPlayerClose(PlaybackState* player)
{
    if (player)
        player->Close();
}

int32_t OggPlayerGetPictureWidth(PlaybackState* player)
{
    return player ? int32_t(player->Info().pic_width) : 0;
}

int32_t OggPlayerGetPictureHeight(PlaybackState* player)
{
    return player ? int32_t(player->Info().pic_height) : 0;
}

int32_t OggPlayerGetPictureX(PlaybackState* player)
{
    return player ? int32_t(player->Info().pic_x) : 0;
}

int32_t OggPlayerGetPictureY(PlaybackState* player)
{
    return player ? int32_t(player->Info().pic_y) : 0;
}

int32_t OggPlayerGetLumaTextureWidth(PlaybackState* player)
{
    return player ? int32_t(player->LumaWidth()) : 0;
}

int32_t OggPlayerGetLumaTextureHeight(PlaybackState* player)
{
    return player ? int32_t(player->LumaHeight()) : 0;
}

int32_t OggPlayerGetChromaTextureWidth(PlaybackState* player)
{
    return player ? int32_t(player->ChromaWidth()) : 0;
}

int32_t OggPlayerGetChromaTextureHeight(PlaybackState* player)
{
    return player ? int32_t(player->ChromaHeight()) : 0;
}

bool OggPlayerIsFinished(PlaybackState* player)
{
    return player && player->IsFinished();
}

double OggPlayerGetDecodedTime(PlaybackState* player)
{
    return player ? double(player->DecodedTime()) / 1000.0 : 0.0;
}

double OggPlayerGetUploadedTime(PlaybackState* player)
{
    return player ? double(player->UploadedTime()) / 1000.0 : 0.0;
}

double OggPlayerGetTargetTime(PlaybackState* player)
{
    return player ? double(player->TargetTime()) / 1000.0 : 0.0;
}

void OggPlayerSetTargetTime(PlaybackState* player, double seconds)
{
    // The cast drops fractions of a millisecond: 1.2345 s becomes 1234.
    if (player)
        player->SetTargetTime(int64_t(seconds * 1000.0));
}

double OggPlayerGetFrameRate(PlaybackState* player)
{
    // A zero denominator is caught here; otherwise 30000 over 1001 gives about 29.97.
    if (!player || !player->HeadersReady() || player->Info().fps_denominator == 0)
        return 0.0;
    return double(player->Info().fps_numerator) / double(player->Info().fps_denominator);
}

float OggPlayerGetAspectRatio(PlaybackState* player)
{
    if (!player)
        return 1.0f;
    const th_info& info = player->Info();
    // A zero in any of these gives 1, not the picture's width over its height.
    if (info.aspect_numerator == 0 || info.aspect_denominator == 0 || info.pic_height == 0)
        return 1.0f;
    // Picture shape times pixel shape: 720 x 576 with 16:15 pixels gives 11520 / 8640, about 1.33.
    // Working in double keeps the products from overflowing 32 bits.
    return float(double(info.pic_width) * info.aspect_numerator / (double(info.pic_height) * info.aspect_denominator));
}

double OggPlayerSeek(PlaybackState* player, bool toKeyFrame, double seconds)
{
    return player ? double(player->SeekInMSKeyFrame(int64_t(seconds * 1000.0), toKeyFrame)) / 1000.0 : 0.0;
}

double OggPlayerGetDuration(PlaybackState* player)
{
    return player ? double(player->Duration()) / 1000.0 : 0.0;
}

uint64_t OggPlayerGetTextureHandle(PlaybackState* player, int32_t plane)
{
    return player ? player->TextureHandle(plane) : 0;
}

const void* OggPlayerGetTextureSet(PlaybackState* player)
{
    return player ? player->TextureSet() : nullptr;
}

void OggPlayerSetPostProcessingLevel(PlaybackState* player, int32_t level)
{
    if (player)
        player->SetPostProcessingLevel(level);
}

void OggPlayerUploadAll()
{
    OggVideo::PlayerTable* table = OggVideo::g_PlayerTable.load(std::memory_order_acquire);
    if (!table)
        return;
    // Held for the whole pass, so creating or destroying a player on another thread waits until
    // the uploads are done.
    std::lock_guard lock(table->lock);
    for (PlaybackState* player : table->slots)
        if (player)
            player->TryUpload();
}

void OggPluginSetGraphicsDevice(int32_t /*eventKind*/, int32_t rendererKind)
{
    // The engine's device event carries the event and the renderer kind, not the native device.
    OggPlayerLog("Device Type %d\n Device %08X\n", rendererKind, 0u);
    OggVideo::g_RendererKind.store(rendererKind, std::memory_order_relaxed);
    if (rendererKind == kOggRendererMetal)
        OggPlayerLog("Set Metal graphics device\n");
}

void OggPluginRenderEvent(int32_t eventId)
{
    if (eventId == kOggUploadEvent)
        OggPlayerUploadAll();
    // Done for every event number, not just the upload one: the active texture unit is context
    // state that outlives this call, so the GLES renderers get unit 0 back.
    const int32_t kind = OggVideo::CurrentRendererKind();
    if (kind == kOggRendererOpenGLES2 || kind == kOggRendererOpenGLES3)
        glActiveTexture(GL_TEXTURE0);
}
}
