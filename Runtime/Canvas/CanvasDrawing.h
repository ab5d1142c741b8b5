#pragma once
// Drawing what the batching built. Overlay canvases are drawn by the canvas module once per display
// after that display's cameras, under an orthographic projection over the screen; a nested canvas
// is drawn where its marker batch stands among its parent's batches. Main thread only; every draw
// first waits for the canvas's batch jobs and geometry job.
#include <cstdint>
#include <vector>

class Canvas;
class GfxDevice;
class Matrix4x4f;

// The display's size in pixels from the camera manager's display record (the screen for 0, the
// device's back buffer while the screen's size is not recorded).
void GetCanvasDisplaySize(int32_t display, float& width, float& height);
// The overlay pass: viewport and screen parameters of the display, "kolvi_GUIZTestMode" = 8, then
// every listed overlay canvas of the display.
void DrawOverlayCanvases(GfxDevice& device, const std::vector<Canvas*>& topCanvases, int32_t display);
// The canvas's batches in order with its nested canvases at their markers, under the projection
// times the top canvas's local-to-world matrix.
void DrawCanvasBatches(GfxDevice& device, Canvas& canvas, const Matrix4x4f& projection);
