// The interstitial wrapper's life: it loads at once, presents from its controller, reloads after
// a failure always and after an unload or a finished advertisement only when it reloads
// automatically (the latter on the main run loop's next pass), and a reload queued before the
// wrapper goes away does nothing.
#include "Classes/KolviInterstitialAd.h"

#include <gtest/gtest.h>

#include "Host/UIKit/RunLoop.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
TEST(KolviInterstitialAd, LoadsAtOnceAndPresentsFromItsController)
{
    auto controller = std::make_shared<uikit::ViewController>();
    KolviInterstitialAd ad(controller, true);
    ASSERT_NE(ad.interstitial(), nullptr);
    EXPECT_EQ(ad.interstitial()->delegate, &ad);
    ad.show();
    EXPECT_EQ(ad.interstitial()->presentedFrom, controller.get());
}

TEST(KolviInterstitialAd, ReloadsByItsAutoReloadSetting)
{
    struct ReloadCase
    {
        const char* name;
        bool autoReload;
        void (*event)(KolviInterstitialAd& ad);
        bool loadedAfter;
    };
    const ReloadCase cases[] = {
        {"a failure reloads even without auto-reload", false,
         [](KolviInterstitialAd& ad) { ad.interstitialAdDidFail(*ad.interstitial(), "no fill"); }, true},
        {"an unload reloads with auto-reload", true,
         [](KolviInterstitialAd& ad) { ad.interstitialAdDidUnload(*ad.interstitial()); }, true},
        {"an unload without auto-reload leaves none", false,
         [](KolviInterstitialAd& ad) { ad.interstitialAdDidUnload(*ad.interstitial()); }, false},
    };
    for (const ReloadCase& reload : cases)
    {
        SCOPED_TRACE(reload.name);
        KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), reload.autoReload);
        ad.show();
        reload.event(ad);
        ASSERT_EQ(ad.interstitial() != nullptr, reload.loadedAfter);
        if (reload.loadedAfter)
        {
            EXPECT_EQ(ad.interstitial()->presentedFrom, nullptr) << "a new interstitial, not yet shown";
        }
    }
}

TEST(KolviInterstitialAd, AFinishedAdvertisementReloadsOnTheNextPass)
{
    uikit::RunLoop::Main().RunUntilIdle();
    KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), true);
    ad.interstitialAdActionDidFinish(*ad.interstitial());
    EXPECT_EQ(uikit::RunLoop::Main().RunUntilIdle(), 0u) << "nothing queued before it was shown";

    ad.show();
    ad.interstitialAdActionDidFinish(*ad.interstitial());
    EXPECT_NE(ad.interstitial()->presentedFrom, nullptr) << "not yet: the reload waits for the run loop";
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_NE(ad.interstitial(), nullptr);
    EXPECT_EQ(ad.interstitial()->presentedFrom, nullptr) << "a new interstitial";

    auto* leaving = new KolviInterstitialAd(std::make_shared<uikit::ViewController>(), true);
    leaving->show();
    leaving->interstitialAdActionDidFinish(*leaving->interstitial());
    ShellDestroyInterstitial(leaving);
    EXPECT_EQ(uikit::RunLoop::Main().RunUntilIdle(), 1u) << "the queued reload runs and does nothing";
}
} // namespace
