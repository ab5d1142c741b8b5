#pragma once
// The layer an OpenGL ES view draws into. Its bounds (in points) times its contents scale give
// the pixel size of the drawable; a context gives a renderbuffer storage of that size
// (`EAGLContext::RenderbufferStorageFromDrawable`) and presents it back here. Every present
// copies the renderbuffer's pixels into the layer's presented image, so tests and headless runs
// can see what reached the screen; a layer shown on a screen that has a desktop window open
// (`uikit::DesktopWindow`) also puts that image on the window, when presented on the main thread.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace uikit
{
class Screen;
}

enum EAGLColorFormat : int32_t
{
    kEAGLColorFormatRGBA8,
    kEAGLColorFormatRGB565,
    kEAGLColorFormatSRGBA8,
};

struct EAGLDrawableProperties
{
    // Whether the contents stay after a present; the shell asks for none.
    bool retainedBacking = false;
    EAGLColorFormat colorFormat = kEAGLColorFormatRGBA8;
};

// One presented frame: RGBA, 8 bits a channel, rows from the top of the screen down.
struct EAGLPresentedImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

class EAGLLayer
{
public:
    EAGLLayer() = default;
    ~EAGLLayer();
    EAGLLayer(const EAGLLayer&) = delete;
    EAGLLayer& operator=(const EAGLLayer&) = delete;

    void SetDrawableProperties(const EAGLDrawableProperties& properties) { m_Properties = properties; }
    const EAGLDrawableProperties& GetDrawableProperties() const { return m_Properties; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }
    bool IsOpaque() const { return m_Opaque; }

    // Size in points; negative sizes count as empty.
    void SetBounds(double width, double height);
    double GetBoundsWidth() const { return m_BoundsWidth; }
    double GetBoundsHeight() const { return m_BoundsHeight; }
    void SetContentsScale(double scale) { m_ContentsScale = scale > 0.0 ? scale : 1.0; }
    double GetContentsScale() const { return m_ContentsScale; }
    // The drawable's pixel size: bounds times scale, truncated as the shell sizes its buffers.
    int32_t GetDrawableWidth() const;
    int32_t GetDrawableHeight() const;

    // The screen the layer is shown on (compared only, never followed), or null. A layer shown
    // on a screen with a desktop window presents on the main thread.
    void SetScreen(const uikit::Screen* screen) { m_Screen = screen; }
    const uikit::Screen* GetScreen() const { return m_Screen; }

    uint64_t GetPresentCount() const;
    EAGLPresentedImage GetPresentedImage() const;

private:
    friend class EAGLContext;
    // Makes the presented image a frame of the size and lets `read(rgba)` write its pixels, rows
    // top first, straight into it. The image's storage is kept from frame to frame, so a present
    // neither allocates nor clears a buffer nor copies the frame a second time; while a desktop
    // window still reads the last frame, the next one goes into another store.
    template <class ReadInto>
    void StorePresentedFrame(int32_t width, int32_t height, ReadInto&& read)
    {
        std::lock_guard lock(m_PresentMutex);
        std::vector<uint8_t>& pixels = StoreForNextFrame();
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        read(pixels.data());
        m_PresentedWidth = width;
        m_PresentedHeight = height;
        ++m_PresentCount;
        ShowPresentedImageOnScreen();
    }
    std::vector<uint8_t>& StoreForNextFrame();
    void ShowPresentedImageOnScreen() const;

    EAGLDrawableProperties m_Properties;
    bool m_Opaque = false;
    double m_BoundsWidth = 0.0;
    double m_BoundsHeight = 0.0;
    double m_ContentsScale = 1.0;
    const uikit::Screen* m_Screen = nullptr;

    // A context may present from any thread it is current on.
    mutable std::mutex m_PresentMutex;
    uint64_t m_PresentCount = 0;
    int32_t m_PresentedWidth = 0;
    int32_t m_PresentedHeight = 0;
    // The presented image is the current store; the window holds at most the current one and
    // the one it is showing, so a third is always free.
    std::array<std::vector<uint8_t>, 3> m_PixelStores;
    size_t m_CurrentStore = 0;
};
