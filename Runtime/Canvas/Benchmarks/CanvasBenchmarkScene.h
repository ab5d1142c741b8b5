#pragma once
// An overlay canvas of image quads (the widget layer's whole-record layout; four textures, one material) on the recording device, for the
// batching benchmarks; Frame runs the canvas hooks of one frame and waits for the buffers.
#include <vector>

#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasTestEnvironment.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"

namespace canvasbenchmark
{
class CanvasScene
{
public:
    explicit CanvasScene(int32_t quads)
        : m_Canvases(Vector2f(1024.0f, 768.0f), canvastest::CanvasTestEnvironment::kRecordingDevice)
    {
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
            renderers.push_back(
                &canvastest::NewMeshRenderer(root, canvastest::NewImageQuadMesh(canvastest::ImageQuadVertices(rect)), material, textures[i % 4]));
        }
        Frame();
    }
    void Frame()
    {
        canvastest::BatchFrame();
        SyncCanvasBatchesForDrawing(canvas->GetBatchData());
    }

    canvastest::CanvasTestEnvironment m_Canvases;
    Canvas* canvas = nullptr;
    std::vector<CanvasRenderer*> renderers;
};
}  // namespace canvasbenchmark
