#pragma once
// The shell's wrapper of the platform's full-screen advertisement: it loads an interstitial,
// presents it from its controller, pauses the engine while the advertisement covers the game
// view, raises the interstitial event flags the next frame delivers to scripts, and loads a new
// one after an advertisement ends when it reloads automatically (after a failure always). Main
// thread only; the reload after an action runs on the main run loop's next pass.
#include <memory>

#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Host/Services/Advertising.h"

class KolviInterstitialAd final : public services::ads::InterstitialAdDelegate, public KolviViewControllerListener
{
public:
    KolviInterstitialAd(std::shared_ptr<uikit::ViewController> controller, bool autoReload);
    ~KolviInterstitialAd() override;
    KolviInterstitialAd(const KolviInterstitialAd&) = delete;
    KolviInterstitialAd& operator=(const KolviInterstitialAd&) = delete;

    void show();
    void reloadAD();
    services::ads::InterstitialAd* interstitial() { return m_Interstitial.get(); }

    bool interstitialAdActionShouldBegin(services::ads::InterstitialAd& ad, bool willLeaveApplication) override;
    void interstitialAdDidFail(services::ads::InterstitialAd& ad, const std::string& description) override;
    void interstitialAdDidLoad(services::ads::InterstitialAd& ad) override;
    void interstitialAdDidUnload(services::ads::InterstitialAd& ad) override;
    void interstitialAdActionDidFinish(services::ads::InterstitialAd& ad) override;
    void viewWillAppear(const uikit::Notification&) override;
    void viewDidDisappear(const uikit::Notification&) override;

private:
    void loadAD();
    void unloadAD();
    void handleReloadAD();

    std::unique_ptr<services::ads::InterstitialAd> m_Interstitial;
    std::shared_ptr<uikit::ViewController> m_PresentController;
    bool m_AutoReload;
    bool m_DidShowAd = false;
    // Whether this wrapper is registered as a view controller listener.
    bool m_Listening = false;
    // Cleared by the destructor so that a reload queued before it does nothing.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
