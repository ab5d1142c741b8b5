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
    return m_PresentedImage;
}

void EAGLLayer::ShowPresentedImageOnScreen() const
{
    // The window belongs to the main thread; a present from another thread stays in the image.
    if (!m_Screen || !CurrentThreadIsMainThread())
        return;
    if (uikit::DesktopWindow* window = uikit::DesktopWindow::Showing(m_Screen))
        window->ShowFrame(m_PresentedImage.width, m_PresentedImage.height, m_PresentedImage.rgba.data());
}
