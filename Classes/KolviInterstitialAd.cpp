/*
 * Shows a full-screen advertisement over the game and pauses the engine while it covers the view.
 * The advertisement is loaded on construction and its events are passed to the engine. Showing it
 * registers this object as a view controller listener, whose callbacks pause and resume the game.
 * Once used, the advertisement is dropped, and replaced if automatic reloading is on.
 */
#include "Classes/KolviInterstitialAd.h"

#include <cstdio>

#include "Host/UIKit/RunLoop.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Player/iOS/EntryPoints.h"

KolviInterstitialAd::KolviInterstitialAd(std::shared_ptr<uikit::ViewController> controller, bool autoReload)
    : m_PresentController(std::move(controller)), m_AutoReload(autoReload)
{
    loadAD();
}

// Clearing the shared flag disarms a reload task that may still be queued on the main run loop and
// holds a pointer to this object.
KolviInterstitialAd::~KolviInterstitialAd()
{
    *m_Alive = false;
    if (m_Listening)
        UnregisterViewControllerListener(this);
    unloadAD();
}

void KolviInterstitialAd::loadAD()
{
    m_Interstitial = std::make_unique<services::ads::InterstitialAd>();
    m_Interstitial->delegate = this;
}

void KolviInterstitialAd::unloadAD()
{
    // The delegate is detached first, so the advertisement's destruction cannot call back into
    // this object.
    if (m_Interstitial)
        m_Interstitial->delegate = nullptr;
    m_Interstitial.reset();
}

// Loads again whatever m_AutoReload says, unlike handleReloadAD.
void KolviInterstitialAd::reloadAD()
{
    unloadAD();
    loadAD();
}

void KolviInterstitialAd::handleReloadAD()
{
    unloadAD();
    if (m_AutoReload)
        loadAD();
}

void KolviInterstitialAd::show()
{
    // Empty after a used advertisement was dropped without automatic reloading; showing then does
    // nothing.
    if (!m_Interstitial)
        return;
    // Guards against a second registration when show is called again before the game view has
    // returned.
    if (!m_Listening)
        RegisterViewControllerListener(this);
    m_Listening = true;
    m_DidShowAd = true;
    m_Interstitial->PresentFromViewController(*m_PresentController);
}

// The game view is back.
void KolviInterstitialAd::viewWillAppear(const uikit::Notification&)
{
    AppPause(0);
    // Listening ends here so that later appearances of the game view do not lift a pause that has
    // nothing to do with the advertisement. The next show registers again.
    UnregisterViewControllerListener(this);
    m_Listening = false;
}

// The advertisement covers the game.
void KolviInterstitialAd::viewDidDisappear(const uikit::Notification&)
{
    AppPause(1);
}

bool KolviInterstitialAd::interstitialAdActionShouldBegin(services::ads::InterstitialAd&, bool)
{
    AppInterstitialWasViewed(this);
    return true;
}

void KolviInterstitialAd::interstitialAdDidFail(services::ads::InterstitialAd&, const std::string& description)
{
    std::printf("ADInterstitialAd error: %s\n", description.c_str());
    reloadAD();
}

void KolviInterstitialAd::interstitialAdDidLoad(services::ads::InterstitialAd&)
{
    AppInterstitialWasLoaded(this);
}

void KolviInterstitialAd::interstitialAdDidUnload(services::ads::InterstitialAd&)
{
    handleReloadAD();
}

void KolviInterstitialAd::interstitialAdActionDidFinish(services::ads::InterstitialAd&)
{
    // The flag lets one finish through per showing; a repeated one is ignored.
    if (!m_DidShowAd)
        return;
    m_DidShowAd = false;
    // The reload destroys the advertisement that is making this call, so it waits for a later
    // run-loop task. The copied flag outlives this object and tells the task whether it still
    // exists.
    uikit::RunLoop::Main().Post([this, alive = m_Alive] {
        if (*alive)
            handleReloadAD();
    });
}

void ShellDestroyInterstitial(void* interstitial)
{
    // The pointer must have come from a KolviInterstitialAd pointer, since the cast checks
    // nothing. Null is allowed and does nothing.
    delete static_cast<KolviInterstitialAd*>(interstitial);
}
