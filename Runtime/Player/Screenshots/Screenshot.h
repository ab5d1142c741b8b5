#pragma once
// Screen captures saved as PNG files. A request names the file and the super-size factor; the
// shell, just before presenting, asks whether one is pending and has it captured from the frame
// it is about to present. A factor of 2 or more renders the scene factor x factor times with
// sub-pixel projection offsets and interleaves the tiles into one picture of factor times the
// screen's size. Encoding and writing happen on one writer thread, one job at a time.
// Requests and captures: main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;

// A captured picture: rows bottom row first, as the graphics device reads them back.
struct ScreenshotImage
{
    int32_t width = 0;
    int32_t height = 0;
    // 4 bytes (RGBA) per pixel while captured, 3 (RGB) once converted for the file.
    int32_t bytesPerPixel = 4;
    std::vector<uint8_t> pixels;
};

// What a super-size capture asks of the render loops for every tile.
class ScreenshotRendering
{
public:
    virtual ~ScreenshotRendering() = default;
    // The camera's projection matrix once reset to its automatically computed one.
    virtual Matrix4x4f ResetProjectionMatrix(Camera& camera) = 0;
    virtual void SetProjectionMatrix(Camera& camera, const Matrix4x4f& projection) = 0;
    // The canvases' batch update, geometry and preparation, then all cameras of the display.
    virtual void RenderCameras(int32_t display) = 0;
    // The immediate-mode GUI's repaint of the display.
    virtual void RepaintGUI(int32_t display) = 0;
    // The canvases' overlay rendering of the display.
    virtual void RenderOverlays(int32_t display) = 0;
};

// Installed by the render loops (null: no tile renders, each tile reads back the screen as it is).
void SetScreenshotRendering(ScreenshotRendering* rendering);

// Stores an owned copy of the path and the factor; replaces a pending request.
void RequestScreenshot(const std::string& path, int32_t superSize);
bool IsScreenshotRequested();
// Captures the pending screenshot into a write job and clears the request whatever the outcome;
// nothing when none is pending. "Failed to capture screen shot" when the device cannot read back.
void CaptureRequestedScreenshot();
// Waits until the writer has finished its job, if one runs.
void WaitForScreenshotWriter();

// Moves the projection by the sub-pixel offset of tile (row, column) of factor x factor in a
// viewport of the pixel size: orthographic matrices through their translation, perspective ones
// through their skew.
void OffsetProjectionForTile(Matrix4x4f& projection, bool orthographic, int32_t row, int32_t column, int32_t factor,
                             float viewportWidth, float viewportHeight);
