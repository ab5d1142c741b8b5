#pragma once
// The shell's wrapper of the platform's advertising banner: it places the banner in its parent by
// the layout code (-1 user centre; else bits 0-1 the vertical place: 0 top, 1 bottom, 2 centre,
// 3 user y; bits 2-3 the horizontal place: 0 left, 1 right, 2 centre, 3 user x; the plain banner
// uses only bit 0 and is always centred), keeps it below the parent while it is not meant to be
// shown, pauses the engine while the player is inside an advertisement and raises the banner
// event flags the next frame delivers to scripts. Main thread only.
#include <cstdint>
#include <memory>

#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Host/Services/Advertising.h"

class KolviADBanner final : public services::ads::BannerViewDelegate, public KolviViewControllerListener
{
public:
    KolviADBanner(uikit::View& parent, int32_t layout, int32_t adType = 0);
    ~KolviADBanner() override;
    KolviADBanner(const KolviADBanner&) = delete;
    KolviADBanner& operator=(const KolviADBanner&) = delete;

    void layoutBanner(int32_t layout);
    void positionForUserLayout(uikit::Point center);
    void showBanner(bool show);
    services::ads::BannerView& view() { return *m_View; }
    bool adVisible() const { return m_ShowingBanner; }

    bool bannerViewActionShouldBegin(services::ads::BannerView& banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(services::ads::BannerView& banner) override;
    void bannerViewDidLoadAd(services::ads::BannerView& banner) override;
    void bannerViewDidFailToReceiveAd(services::ads::BannerView& banner, const std::string& description) override;
    void interfaceWillChangeOrientation(const uikit::Notification&) override;
    void interfaceDidChangeOrientation(const uikit::Notification&) override;

private:
    float layoutX(uikit::Size parent, uikit::Size banner) const;
    float layoutY(uikit::Size parent, uikit::Size banner) const;
    void layoutBannerImpl();

    std::shared_ptr<services::ads::BannerView> m_View;
    uikit::Point m_UserLayoutCenter;
    int32_t m_BannerLayout = 0;
    bool m_ShowingBanner = false;
};

// The engine's destroy call of a script banner ends in ShellDestroyBanner (ShellFunctions.h),
// which releases the wrapper.
