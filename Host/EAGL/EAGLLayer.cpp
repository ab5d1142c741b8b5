#include "Host/EAGL/EAGLLayer.h"

#include <algorithm>
#include <limits>

#include "Host/UIKit/DesktopWindow.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"

namespace
{
int32_t PixelExtent(double points, double scale)
{
    const double pixels = points * scale;
    if (!(pixels > 0.0))
        return 0;
    return pixels >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                          : static_cast<int32_t>(pixels);
}
}  // namespace

void EAGLLayer::SetBounds(double width, double height)
{
    m_BoundsWidth = std::max(width, 0.0);
    m_BoundsHeight = std::max(height, 0.0);
}

int32_t EAGLLayer::GetDrawableWidth() const
{
    return PixelExtent(m_BoundsWidth, m_ContentsScale);
}

int32_t EAGLLayer::GetDrawableHeight() const
{
    return PixelExtent(m_BoundsHeight, m_ContentsScale);
}

uint64_t EAGLLayer::GetPresentCount() const
{
    std::lock_guard lock(m_PresentMutex);
    return m_PresentCount;
}

EAGLPresentedImage EAGLLayer::GetPresentedImage() const
{
    std::lock_guard lock(m_PresentMutex);
    return {m_PresentedWidth, m_PresentedHeight, m_PixelStores[m_CurrentStore]};
}

namespace
{
// The window this layer's frames go to: only presents on the main thread reach it.
uikit::DesktopWindow* LayerWindow(const uikit::Screen* screen)
{
    return screen && CurrentThreadIsMainThread() ? uikit::DesktopWindow::Showing(screen) : nullptr;
}
}  // namespace

EAGLLayer::~EAGLLayer()
{
    // The window may still read a frame of ours; it lets go of it before the stores go.
    if (uikit::DesktopWindow* window = LayerWindow(m_Screen))
        for (const std::vector<uint8_t>& store : m_PixelStores)
            window->Release(store.data());
}

std::vector<uint8_t>& EAGLLayer::StoreForNextFrame()
{
    const uikit::DesktopWindow* window = LayerWindow(m_Screen);
    for (size_t step = 0; window && step < m_PixelStores.size(); ++step)
    {
        const size_t store = (m_CurrentStore + step) % m_PixelStores.size();
        if (!window->Holds(m_PixelStores[store].data()))
        {
            m_CurrentStore = store;
            break;
        }
    }
    return m_PixelStores[m_CurrentStore];
}

void EAGLLayer::ShowPresentedImageOnScreen() const
{
    // The window belongs to the main thread; a present from another thread stays in the image.
    if (uikit::DesktopWindow* window = LayerWindow(m_Screen))
        window->ShowFrame(m_PresentedWidth, m_PresentedHeight, m_PixelStores[m_CurrentStore].data());
}
