/*
 * Positions an advertising banner inside its parent view and turns the banner's callbacks into
 * engine pauses and banner events. A change of layout code, user centre or shown flag is stored
 * first and then applied by layoutBannerImpl, which measures the view and takes its centre from
 * layoutX and layoutY. The object listens both to the banner and to the view controller, whose
 * rotation callbacks hide the view and lay it out again. The destructor ends both links before the
 * view leaves its parent.
 */
#include "Classes/KolviADBanner.h"

#include <cstdio>

#include "Host/UIKit/Screen.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constexpr int32_t kUserDefinedLayout = -1;
constexpr int32_t kMediumRectangle = 1;

// The centre along one axis for a place code: 0 at the start, 1 at the end, 2 in the middle,
// 3 the user's coordinate.
float Place(int32_t code, double parentExtent, double bannerExtent, double user)
{
    // For a banner 300 wide in a parent 320 wide, code 0 gives 150, code 1 gives 170 and code 2
    // gives 160.
    switch (code)
    {
    case 0:
        return float(bannerExtent / 2);
    case 1:
        return float(parentExtent - bannerExtent / 2);
    case 2:
        return float(parentExtent / 2);
    default:
        return float(user);
    }
}
} // namespace

KolviADBanner::KolviADBanner(uikit::View& parent, int32_t layout, int32_t adType)
    : m_View(std::make_shared<services::ads::BannerView>(adType)), m_BannerLayout(layout)
{
    RegisterViewControllerListener(this);
    m_View->SetContentScaleFactor(uikit::Screen::Main().Scale());
    m_View->SetBounds(parent.Bounds());
    m_View->SetAutoresizingMask(uikit::kAutoresizingFlexibleWidth | uikit::kAutoresizingFlexibleHeight);
    m_View->delegate = this;
    // The view must have a parent before the first layout, which otherwise returns without doing
    // anything. The shown flag is still false, so that layout puts the banner below the parent.
    parent.AddSubview(m_View);
    layoutBannerImpl();
    SetTouchViewPolicy(m_View.get(), 1);
}

KolviADBanner::~KolviADBanner()
{
    UnregisterViewControllerListener(this);
    ClearTouchViewPolicy(m_View.get());
    // The view is shared and may outlive this object, so it must not keep a pointer to it.
    m_View->delegate = nullptr;
    m_View->RemoveFromSuperview();
}

float KolviADBanner::layoutX(uikit::Size parent, uikit::Size banner) const
{
    const bool medium = m_View->AdType() == kMediumRectangle;
    if (m_BannerLayout == kUserDefinedLayout)
        return medium ? float(m_UserLayoutCenter.x) : float(parent.width / 2);
    if (!medium)
        return float(parent.width / 2);
    // Code 6 is binary 0110: the upper pair is 1, the right edge, and the lower pair is 2, the
    // vertical middle.
    return Place((m_BannerLayout >> 2) & 3, parent.width, banner.width, m_UserLayoutCenter.x);
}

float KolviADBanner::layoutY(uikit::Size parent, uikit::Size banner) const
{
    if (!m_ShowingBanner)
        return float(parent.height + banner.height); // out of sight below the parent
    // Tested before the bits are read: -1 has its lowest bit set, so a plain banner would
    // otherwise land at the bottom.
    if (m_BannerLayout == kUserDefinedLayout)
        return float(m_UserLayoutCenter.y);
    const int32_t vertical = m_View->AdType() == kMediumRectangle ? (m_BannerLayout & 3) : (m_BannerLayout & 1);
    return Place(vertical, parent.height, banner.height, m_UserLayoutCenter.y);
}

void KolviADBanner::layoutBannerImpl()
{
    uikit::View* parent = m_View->Superview();
    if (!parent)
        return;
    const uikit::Size parentSize = parent->Bounds().size;
    uikit::Rect bounds = m_View->Bounds();
    // The size is settled before the centre, because both edge positions depend on half the
    // banner's extent.
    bounds.size = m_View->SizeThatFits(parentSize);
    m_View->SetBounds(bounds);
    m_View->SetCenter({layoutX(parentSize, bounds.size), layoutY(parentSize, bounds.size)});
    parent->SetNeedsLayout();
}

void KolviADBanner::layoutBanner(int32_t layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

void KolviADBanner::positionForUserLayout(uikit::Point center)
{
    m_UserLayoutCenter = center;
    layoutBannerImpl();
}

void KolviADBanner::showBanner(bool show)
{
    // Unhidden even when show is false: position alone then keeps the banner out of sight. This
    // also ends the hiding done by a rotation.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    layoutBannerImpl();
}

bool KolviADBanner::bannerViewActionShouldBegin(services::ads::BannerView&, bool willLeaveApplication)
{
    // An advertisement that opens inside the application pauses the engine until
    // bannerViewActionDidFinish resumes it.
    if (!willLeaveApplication)
        AppPause(1);
    return true;
}

void KolviADBanner::bannerViewActionDidFinish(services::ads::BannerView&)
{
    AppPause(0);
    AppBannerWasClicked(this);
}

void KolviADBanner::bannerViewDidLoadAd(services::ads::BannerView&)
{
    AppBannerWasLoaded(this);
}

void KolviADBanner::bannerViewDidFailToReceiveAd(services::ads::BannerView&, const std::string& description)
{
    std::printf("ADBannerView error: %s\n", description.c_str());
    // Cleared before the layout below, which reads the flag to move the banner out of sight.
    m_ShowingBanner = false;
    AppBannerFailedToLoad(this);
    layoutBannerImpl();
}

void KolviADBanner::interfaceWillChangeOrientation(const uikit::Notification&)
{
    m_View->SetHidden(true);
}

void KolviADBanner::interfaceDidChangeOrientation(const uikit::Notification&)
{
    // A banner not meant to be shown stays hidden until the next showBanner, but is still placed
    // again for the parent's current size.
    if (m_ShowingBanner)
        m_View->SetHidden(false);
    layoutBannerImpl();
}

void ShellDestroyBanner(void* banner)
{
    // The pointer must have been made from a KolviADBanner pointer: the class has two bases, and
    // the address of one of them may differ. Null is allowed and does nothing.
    delete static_cast<KolviADBanner*>(banner);
}
