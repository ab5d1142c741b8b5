#pragma once
// Drawing what the batching built. Overlay canvases are drawn by the canvas module once per display
// after that display's cameras, under an orthographic projection over the screen. Camera and
// world-space canvases are handed to cameras: each batch becomes a one-frame renderer that the
// camera culls, sorts and draws with its scene. A nested canvas is drawn (or handed over) where
// its marker batch stands among its parent's batches. Main thread only; every pass first waits
// for the canvas's batch jobs and geometry job.
#include <cstdint>
#include <vector>

class Camera;
class Canvas;
class GfxDevice;
class Matrix4x4f;

// The overlay pass: viewport and screen parameters of the display, "kolvi_GUIZTestMode" = 8, then
// every listed overlay canvas of the display.
void DrawOverlayCanvases(GfxDevice& device, const std::vector<Canvas*>& topCanvases, int32_t display);
// The canvas's batches in order with its nested canvases at their markers, under the projection
// times the top canvas's local-to-world matrix.
void DrawCanvasBatches(GfxDevice& device, Canvas& canvas, const Matrix4x4f& projection);

// The sort key of a canvas's one-frame renderers: the sorting root's layer value + 32768 in the
// high half, its sorting order + 32768 in the low half (both modulo 65536).
uint32_t CanvasSortingKey(const Canvas& canvas);
// What the camera and world passes share: batch numbers run on across the pass's canvases.
struct CanvasSubmitPass
{
    int32_t batchCounter = 0;
};
// Starts a camera or world pass: "kolvi_GUIZTestMode" = 4.
CanvasSubmitPass BeginCanvasSubmitPass();
// One renderer per batch of the canvas and, at their markers, of its nested canvases, queued in
// the camera's list. Nothing for a camera that is not enabled unless asked, or for a canvas whose
// bounds are empty.
void SubmitCanvasForCamera(CanvasSubmitPass& pass, Canvas& canvas, Camera& camera, bool evenWhenDisabled);
