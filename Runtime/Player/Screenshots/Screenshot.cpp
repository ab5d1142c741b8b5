/*
 * Holds at most one pending request and turns it into a picture, then a PNG. The capture takes the
 * plain path, one read-back, for factors below 2, and otherwise renders and interleaves tiles
 * while remembering the camera viewports it must put back. The finished picture moves into a heap
 * job that owns its pixels and file name, so the writer thread shares no request state with the
 * main thread. The previous writer is joined before a new job starts, and the request is cleared
 * after the job has copied the name.
 */
#include "Runtime/Player/Screenshots/Screenshot.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Textures/ImageLoading.h"

namespace
{
struct ScreenshotRequestState
{
    // Null means nothing is pending; an empty path still counts as a request.
    std::unique_ptr<std::string> fileName;
    int32_t superSize = 0;
};

struct ScreenshotWriteJob
{
    std::string fileName;
    ScreenshotImage image;
};

// The one writer, joined before it starts again and at exit.
struct ScreenshotWriterThread
{
    Thread thread;
    ScreenshotWriterThread() { thread.SetName("ScreenshotWriter"); }
    ~ScreenshotWriterThread() { thread.WaitForExit(); }
};

ScreenshotRequestState gScreenshotRequest;
ScreenshotWriterThread gScreenshotWriter;
ScreenshotRendering* gScreenshotRendering = nullptr;

// Cameras are remembered by instance ID, not pointer, because a tile's rendering may destroy one
// before the viewports are restored.
struct SavedCamera
{
    int32_t instanceID;
    Rectf viewport;
};

Camera* LiveCamera(int32_t instanceID)
{
    return PPtr<Camera>(instanceID).Dereference();
}

// Compacts in place from front to back. Pixel p moves from byte 4p to byte 3p, so a write never
// lands on a byte still to be read: pixel 2 goes from bytes 8-10 to bytes 6-8.
void DropAlpha(ScreenshotImage& image)
{
    const size_t count = size_t(image.width) * size_t(image.height);
    for (size_t pixel = 0; pixel < count; ++pixel)
        for (size_t channel = 0; channel < 3; ++channel)
            image.pixels[pixel * 3 + channel] = image.pixels[pixel * 4 + channel];
    image.pixels.resize(count * 3);
    image.bytesPerPixel = 3;
}

// Takes ownership of the job and frees it on return, whether run by the writer thread or called
// directly by the capture.
void* StoreScreenshotJob(void* userData)
{
    std::unique_ptr<ScreenshotWriteJob> job(static_cast<ScreenshotWriteJob*>(userData));
    // Must come before the save, which describes the rows as width * 3 bytes.
    DropAlpha(job->image);
    // The image's last row is the top of the screen, as the texture codec writes it first.
    ScreenshotImage& image = job->image;
    if (!SaveImageAsPNG(ImageReference(kTexFormatRGB24, image.width, image.height, image.width * 3, image.pixels.data()),
                        job->fileName.c_str()))
        KV_LOG_ERROR("Failed to store screen shot");
    return nullptr;
}

// The caller sets the image's width and height first; they size both the buffer and the read-back.
bool CaptureInto(ScreenshotImage& image, int32_t x, int32_t y)
{
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    return GetGfxDevice().CaptureScreenshot(x, y, image.width, image.height, image.pixels.data());
}

void RenderTile(const std::vector<SavedCamera>& cameras, int32_t row, int32_t column, int32_t factor)
{
    for (const SavedCamera& saved : cameras)
        if (Camera* camera = LiveCamera(saved.instanceID))
        {
            camera->ResetWorldToCameraMatrix();
            // Starting again from the automatic projection keeps the offsets of successive tiles
            // from adding up.
            Matrix4x4f projection = gScreenshotRendering->ResetProjectionMatrix(*camera);
            const Rectf viewport = camera->GetScreenViewportRect();
            OffsetProjectionForTile(projection, camera->GetOrthographic(), row, column, factor, viewport.width,
                                    viewport.height);
            gScreenshotRendering->SetProjectionMatrix(*camera, projection);
        }
    gScreenshotRendering->RenderCameras(0);
    GfxDevice& device = GetGfxDevice();
    // The GUI repaints with sRGB writes off; the earlier state returns before the overlays draw.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    gScreenshotRendering->RepaintGUI(0);
    device.SetSRGBWrite(sRGBWrite);
    gScreenshotRendering->RenderOverlays(0);
}

// factor x factor tiles, tile (i, j) at the picture's rows k * factor + i, columns l * factor + j.
bool CaptureSuperSize(ScreenshotImage& picture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t factor)
{
    // A picture whose bytes an int32 size cannot address is refused rather than overflowing.
    if (double(width) * height * factor * factor * 4.0 > double(INT32_MAX))
        return false;
    GfxDevice& device = GetGfxDevice();
    // At 640 x 480 the check above admits factor 41 (2,065,612,800 bytes) and refuses 42
    // (2,167,603,200 bytes).
    picture = {width * factor, height * factor, 4, std::vector<uint8_t>(size_t(width) * height * factor * factor * 4)};
    ScreenshotImage tile{width, height, 4, {}};
    const bool sRGBWrite = device.GetSRGBWrite();

    // Taken before the first tile, while the viewports are still untouched.
    std::vector<SavedCamera> cameras;
    const CameraManager& cameraManager = GetCameraManager();
    for (const CameraManager::CameraList* list : {&cameraManager.GetOnscreenCameras(), &cameraManager.GetOffscreenCameras()})
        for (const PPtr<Camera>& entry : *list)
            if (const Camera* camera = entry.Dereference())
                cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});

    // A failed read-back ends both loops, but the restoring code below still runs.
    bool captured = true;
    for (int32_t i = 0; i < factor && captured; ++i)
        for (int32_t j = 0; j < factor && captured; ++j)
        {
            if (gScreenshotRendering)
                RenderTile(cameras, i, j, factor);
            captured = CaptureInto(tile, x, y);
            for (int32_t k = 0; k < height && captured; ++k)
                for (int32_t l = 0; l < width; ++l)
                {
                    const uint8_t* from = &tile.pixels[(size_t(k) * width + l) * 4];
                    // With width 640 and factor 2, pixel (k 3, l 5) of tile (1, 0) lands at row 7,
                    // column 10 of the 1280-wide picture: byte 35880, read from tile byte 7700.
                    uint8_t* to = &picture.pixels[((size_t(k) * factor + i) * picture.width + size_t(l) * factor + j) * 4];
                    std::copy(from, from + 4, to);
                }
        }

    for (const SavedCamera& saved : cameras)
        if (Camera* camera = LiveCamera(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetWorldToCameraMatrix();
            if (gScreenshotRendering)
                gScreenshotRendering->ResetProjectionMatrix(*camera);
        }
    device.SetSRGBWrite(sRGBWrite);
    return captured;
}
} // namespace

void SetScreenshotRendering(ScreenshotRendering* rendering)
{
    // Not owned: the object must outlive its installation or be replaced with null first.
    gScreenshotRendering = rendering;
}

void RequestScreenshot(const std::string& path, int32_t superSize)
{
    gScreenshotRequest.fileName = std::make_unique<std::string>(path);
    gScreenshotRequest.superSize = superSize;
}

bool IsScreenshotRequested()
{
    return gScreenshotRequest.fileName != nullptr;
}

void CaptureRequestedScreenshot()
{
    if (!gScreenshotRequest.fileName)
        return;
    const int32_t factor = gScreenshotRequest.superSize;
    const ScreenManager& screen = GetScreenManager();
    // The screen rectangle is in whole pixels already and needs no flip on this platform.
    const int32_t x = 0;
    const int32_t y = 0;
    const int32_t width = screen.GetWidth();
    const int32_t height = screen.GetHeight();

    ScreenshotImage picture{width, height, 4, {}};
    // The order matters: the device is not touched until the size is positive and a device exists.
    // Factors 0 and below take the plain path too.
    const bool captured = width > 0 && height > 0 && IsGfxDevice() &&
                          (factor < 2 ? CaptureInto(picture, x, y) : CaptureSuperSize(picture, x, y, width, height, factor));
    if (captured)
    {
        auto job = std::make_unique<ScreenshotWriteJob>(ScreenshotWriteJob{*gScreenshotRequest.fileName, std::move(picture)});
        // Blocks the main thread while an earlier picture is still being written.
        gScreenshotWriter.thread.WaitForExit();
        // A writer the system refuses is logged by Run; the picture is then stored here.
        ScreenshotWriteJob* handed = job.release();
        // The job was released before this call because the new thread may free it at once.
        if (!gScreenshotWriter.thread.Run(&StoreScreenshotJob, handed))
            StoreScreenshotJob(handed);
    }
    else
        KV_LOG_ERROR("Failed to capture screen shot");
    gScreenshotRequest.fileName.reset();
}

void WaitForScreenshotWriter()
{
    gScreenshotWriter.thread.WaitForExit();
}

void OffsetProjectionForTile(Matrix4x4f& projection, bool orthographic, int32_t row, int32_t column, int32_t factor,
                             float viewportWidth, float viewportHeight)
{
    // For 640 pixels and factor 2, column 0 gives -0.5 / 320 = -0.0015625, half a pixel in a clip
    // space 2 units wide; column 1 gives 0. The factor and viewport sizes are divisors and must
    // not be zero.
    const float dx = (float(column) / float(factor) - 0.5f) / (viewportWidth * 0.5f);
    const float dy = (float(row) / float(factor) - 0.5f) / (viewportHeight * 0.5f);
    if (orthographic)
    {
        projection.Get(0, 3) -= dx;
        projection.Get(1, 3) -= dy;
    }
    else
    {
        // The sign is opposite to the orthographic case: where w is -z, the divide turns a skew of
        // +dx into a shift of -dx, so both kinds of camera move the same way.
        projection.Get(0, 2) += dx;
        projection.Get(1, 2) += dy;
    }
}
