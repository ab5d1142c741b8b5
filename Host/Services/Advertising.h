#pragma once
// The platform's advertising views as doubles: a banner view of an ad type (0 the plain banner,
// 1 the medium rectangle) whose fitting size is the platform's (the plain banner: the width it is
// given, 50 points high; the medium rectangle: 300 x 250), and a full-screen interstitial that
// records the controllers it is presented from. A test drives their delegates with the events.
#include <cstdint>
#include <string>

#include "Host/UIKit/View.h"
#include "Host/UIKit/ViewController.h"

namespace services::ads
{

class BannerView;

class BannerViewDelegate
{
public:
    virtual ~BannerViewDelegate() = default;
    // Answers whether the action may begin.
    virtual bool bannerViewActionShouldBegin(BannerView& banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(BannerView& banner) = 0;
    virtual void bannerViewDidLoadAd(BannerView& banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(BannerView& banner, const std::string& localizedDescription) = 0;
};

class BannerView final : public uikit::View
{
public:
    explicit BannerView(int32_t adType) : m_AdType(adType) {}

    int32_t AdType() const { return m_AdType; }
    uikit::Size SizeThatFits(uikit::Size size) const
    {
        return m_AdType == 1 ? uikit::Size{300.0, 250.0} : uikit::Size{size.width, 50.0};
    }
    BannerViewDelegate* delegate = nullptr;

private:
    int32_t m_AdType;
};

class InterstitialAd;

class InterstitialAdDelegate
{
public:
    virtual ~InterstitialAdDelegate() = default;
    // Answers whether the action may begin.
    virtual bool interstitialAdActionShouldBegin(InterstitialAd& ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdDidFail(InterstitialAd& ad, const std::string& localizedDescription) = 0;
    virtual void interstitialAdDidLoad(InterstitialAd& ad) = 0;
    virtual void interstitialAdDidUnload(InterstitialAd& ad) = 0;
    virtual void interstitialAdActionDidFinish(InterstitialAd& ad) = 0;
};

class InterstitialAd final
{
public:
    // Records the controller; nothing is shown on this machine.
    void PresentFromViewController(uikit::ViewController& controller) { presentedFrom = &controller; }

    InterstitialAdDelegate* delegate = nullptr;
    uikit::ViewController* presentedFrom = nullptr;
};

} // namespace services::ads
