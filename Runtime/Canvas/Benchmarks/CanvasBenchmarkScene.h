#pragma once
// An overlay canvas of quads (four textures, one material) on the recording device, for the
// batching benchmarks; Frame runs the canvas hooks of one frame and waits for the buffers.
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace canvasbenchmark
{
inline void RegisterClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterCanvasClasses(registry);
}

class CanvasScene
{
public:
    explicit CanvasScene(int32_t quads)
    {
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterClasses);
        RunInitCallbacks();
        InitializeFastPropertyNames();
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
        GetGfxDevice().Initialize();
        GetCameraManager().SetDisplaySize(Vector2f(1024.0f, 768.0f));
        canvas = &canvastest::NewCanvas(Canvas::kRenderModeOverlay);
        Material* material = Material::CreateMaterial(nullptr, 0);
        Texture2D* textures[4];
        for (Texture2D*& texture : textures)
        {
            texture = CreateObject<Texture2D>(kMemBaseObject);
            texture->Reset();
            texture->InitTexture(2, 2, kTexFormatRGBA32, 0);
        }
        Transform& root = canvastest::TransformOfCanvas(*canvas);
        for (int32_t i = 0; i < quads; ++i)
        {
            const Rectf rect(float(i % 100) * 10.0f, float(i / 100 % 76) * 10.0f, 12.0f, 12.0f);
            renderers.push_back(&canvastest::NewQuad(root, rect, ColorRGBAf(1, 1, 1, 1), material, textures[i % 4]));
        }
        Frame();
    }
    ~CanvasScene()
    {
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        DestroyGfxDevice();
        CleanupFastPropertyNames();
        m_Environment.reset();
        RunCleanupCallbacks();
    }
    void Frame()
    {
        canvastest::BatchFrame();
        SyncCanvasBatchesForDrawing(canvas->GetBatchData());
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    Canvas* canvas = nullptr;
    std::vector<CanvasRenderer*> renderers;
};
}  // namespace canvasbenchmark
