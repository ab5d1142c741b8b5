#pragma once
// Benchmarks only: a drawn frame's visible sprite renderers drawn again by a plain loop of the
// sprite batch, the peer of the sprite-drawn table frames: each run of one material and one texture
// through SpriteRenderer::RenderMultiple under the sprites' camera's matrices, into a target of the
// frame's size and of as many samples as the player's, cleared before and read back after as the
// present reads back. KOLVI_SPRITE_PEER_DUMP=prefix writes the shown frame and the peer's as PPM.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Classes/Kolvi/DisplayManager.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

namespace spritepeer
{
// The frame's visible sprites in the order the forward loop draws transparent objects (sorting
// key, queue, distance, order at equal distance, shader, material, then the order the renderers
// were made), cut into runs of one material and one texture.
struct SpriteRun
{
    Material* material = nullptr;
    std::vector<BatchInstance> instances;
};

struct SpritePeer
{
    Camera* camera = nullptr;
    std::vector<SpriteRun> runs;
    size_t sprites = 0;
};

inline Camera* SpritesCamera(uint32_t layer)
{
    dynamic_array<Object*> cameras;
    FindObjectsOfClass(Camera::kClassID, cameras, true);
    Camera* best = nullptr;
    for (Object* object : cameras)
    {
        auto* camera = static_cast<Camera*>(object);
        if (camera->GetEnabled() && camera->GetGameObject().IsActive() && (camera->GetCullingMask() & (1u << layer)) &&
            (!best || camera->GetDepth() < best->GetDepth()))
            best = camera;
    }
    return best;
}

inline SpritePeer GatherSprites()
{
    dynamic_array<Object*> found;
    FindObjectsOfClass(SpriteRenderer::kClassID, found, true);
    struct Entry
    {
        SpriteRenderer* renderer;
        Material* material;
        int32_t texture;
        uint32_t sortingKey;
        int32_t queue;
        float distance;
        uint16_t extraOrder;
        Matrix4x4f world;
    };
    std::vector<Entry> entries;
    SpritePeer peer;
    for (Object* object : found)
    {
        auto* renderer = static_cast<SpriteRenderer*>(object);
        Sprite* sprite = renderer->GetSprite();
        Material* material = renderer->GetMaterialCount() > 0 ? renderer->GetMaterial(0).Dereference() : nullptr;
        if (!sprite || !material || !material->GetShader() || !renderer->GetEnabled() || !renderer->GetGameObject().IsActive() ||
            !renderer->IsVisibleInScene())
            continue;
        if (!peer.camera)
            peer.camera = SpritesCamera(renderer->GetGameObject().GetLayer());
        entries.push_back({renderer, material, sprite->GetRenderData().texture.GetInstanceID(), renderer->m_SortingKey,
                           material->GetActualRenderQueue(), 0.0f, renderer->GetDrawOrderAtEqualDistance(),
                           renderer->GetTransformInfo().worldMatrix});
    }
    if (!peer.camera)
        return peer;
    // As the loop measures it: from the bounds' centre, along the view axis for an orthographic
    // camera (or when the camera asks for it), else by the squared distance.
    const Matrix4x4f& view = peer.camera->GetWorldToCameraMatrix();
    const int32_t sortMode = peer.camera->GetTransparencySortMode();
    const bool byDepth = sortMode == 2 ? true : sortMode == 1 ? false : peer.camera->GetOrthographic();
    const Vector3f eye = peer.camera->GetPosition();
    for (Entry& entry : entries)
    {
        const Vector3f centre = entry.renderer->GetTransformInfo().worldAABB.m_Center;
        const Vector3f offset = centre - eye;
        entry.distance = byDepth ? view.MultiplyPoint3(centre).z : -Dot(offset, offset);
    }
    const auto order = [](const Entry& entry) {
        return std::make_tuple(entry.sortingKey, entry.queue, entry.distance, entry.extraOrder,
                               entry.material->GetShader()->GetInstanceID(), entry.material->GetInstanceID(),
                               entry.renderer->GetCreationSerial());
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return order(a) < order(b); });
    int32_t lastTexture = 0;
    for (const Entry& entry : entries)
    {
        if (peer.runs.empty() || peer.runs.back().material != entry.material || lastTexture != entry.texture)
            peer.runs.push_back({entry.material, {}});
        lastTexture = entry.texture;
        BatchInstance instance;
        instance.worldMatrix = entry.world;
        instance.renderer = entry.renderer;
        peer.runs.back().instances.push_back(instance);
        ++peer.sprites;
    }
    return peer;
}

struct PeerDraws
{
    double medianSeconds = 0;
    // The last draw's pixels, rows bottom first as they are read.
    std::vector<uint8_t> rgba;
};

// The peer drawn `repetitions` times at `width` x `height` (three more first, untimed): clear,
// every run through the sprite batch, the read-back; empty pixels when there is nothing to draw
// or no target.
inline PeerDraws DrawThePeer(const SpritePeer& peer, uint64_t repetitions, int32_t width, int32_t height)
{
    if (!peer.camera || peer.runs.empty())
        return {};
    RenderTexture& target = *CreateObject<RenderTexture>(kMemBaseObject);
    target.Reset();
    target.SetWidth(width);
    target.SetHeight(height);
    target.SetDepthFormat(RenderTexture::kDepthFormatNone);
    // As many samples as the player's own target, which the present resolves before reading back.
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    target.SetAntiAliasing(surface ? std::max(1, int32_t(surface->sampleCount)) : 1);
    target.AwakeFromLoad(kDefaultAwakeFromLoad);
    if (!target.Create())
        return {};
    GfxDevice& device = GetGfxDevice();
    PeerDraws draws;
    draws.rgba.resize(size_t(width) * size_t(height) * 4);
    std::vector<double> seconds;
    const float clearColor[4] = {0, 0, 0, 1};
    for (uint64_t at = 0; at < repetitions + 3; ++at)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RenderTexture::SetActive(&target))
            return {};
        device.SetViewport(GfxRect{0, 0, width, height});
        device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
        device.SetProjectionMatrix(peer.camera->GetProjectionMatrix());
        device.SetViewMatrix(peer.camera->GetWorldToCameraMatrix());
        for (const SpriteRun& run : peer.runs)
        {
            const ChannelAssignments* channels = run.material->SetPass(0, *GetGlobalPassApplyContext(), 0);
            if (!channels)
                continue;
            BatchDescription batch;
            batch.instances = run.instances.data();
            batch.count = int32_t(run.instances.size());
            run.instances[0].renderer->RenderMultiple(batch, *channels);
        }
        if (!device.CaptureScreenshot(0, 0, width, height, draws.rgba.data()))
            return {};
        device.FinishRendering();
        device.EndGeometryJobFrame();
        device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
        if (at >= 3)
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    RenderTexture::SetActive(nullptr);
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    draws.medianSeconds = seconds[seconds.size() / 2];
    return draws;
}

// The share of the peer's pixels that differ by more than 2 in a channel from the frame the
// player showed (rows top first); 1 when the sizes differ.
inline double DifferingShare(const PeerDraws& draws, const EAGLPresentedImage& shown)
{
    const size_t row = size_t(shown.width) * 4;
    if (draws.rgba.empty() || draws.rgba.size() != shown.rgba.size() || shown.height <= 0)
        return 1.0;
    size_t differing = 0;
    for (int32_t y = 0; y < shown.height; ++y)
    {
        const uint8_t* peerRow = draws.rgba.data() + size_t(shown.height - 1 - y) * row;
        const uint8_t* shownRow = shown.rgba.data() + size_t(y) * row;
        for (size_t pixel = 0; pixel < size_t(shown.width); ++pixel)
            for (size_t channel = 0; channel < 4; ++channel)
                if (std::abs(int(peerRow[pixel * 4 + channel]) - int(shownRow[pixel * 4 + channel])) > 2)
                {
                    ++differing;
                    break;
                }
    }
    if (const char* dump = std::getenv("KOLVI_SPRITE_PEER_DUMP"))
    {
        for (int which = 0; which < 2; ++which)
        {
            FILE* file = std::fopen((std::string(dump) + (which ? "-peer.ppm" : "-player.ppm")).c_str(), "wb");
            if (!file)
                break;
            std::fprintf(file, "P6 %d %d 255\n", shown.width, shown.height);
            for (int32_t y = 0; y < shown.height; ++y)
            {
                const uint8_t* line = which ? draws.rgba.data() + size_t(shown.height - 1 - y) * row : shown.rgba.data() + size_t(y) * row;
                for (size_t pixel = 0; pixel < size_t(shown.width); ++pixel)
                    std::fwrite(line + pixel * 4, 1, 3, file);
            }
            std::fclose(file);
        }
    }
    return double(differing) / double(shown.rgba.size() / 4);
}

// The frame the player showed last.
inline EAGLPresentedImage ShownFrame()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    return surface && surface->layer ? surface->layer->GetPresentedImage() : EAGLPresentedImage{};
}
} // namespace spritepeer
