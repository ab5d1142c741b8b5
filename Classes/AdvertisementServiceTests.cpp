// The advertisement service as scripts reach it through its internal calls, which end in the
// shell's answers: this platform has no ad service, so setting it up and its options change
// nothing, and it never has an advertisement to show.
#include <gtest/gtest.h>

#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"

namespace
{
namespace Ads = KolviEngine::InternalCalls;

sr::String* Text(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

TEST(AdvertisementService, NoAdvertisementCanBeShownHoweverTheServiceIsSetUp)
{
    LinkPlayerInternalCalls();
    RegisterAllInternalCalls();
    sr::PoolScope pool;
    LogCapture log;
    const char* const placements[] = {"", "video", "rewardedVideo"};
    // Before any set-up, after it, and after every option was set once more.
    const auto setUpSteps = {
        +[] {},
        +[] {
            Ads::Advertisements_KolviAdsInternal_RegisterNative();
            Ads::Advertisements_KolviAdsInternal_Init(Text("lobby-game"), true, false, Text("hall"));
        },
        +[] {
            Ads::Advertisements_KolviAdsInternal_SetLogLevel(4);
            Ads::Advertisements_KolviAdsInternal_SetCampaignDataURL(Text("http://127.0.0.1:9/campaigns.json"));
            Ads::Advertisements_KolviAdsInternal_Init(Text("lobby-game"), false, true, nullptr);
        },
    };
    int step = 0;
    for (void (*setUp)() : setUpSteps)
    {
        setUp();
        for (const char* placement : placements)
        {
            EXPECT_FALSE(Ads::Advertisements_KolviAdsInternal_CanShowAds(Text(placement))) << step << placement;
            EXPECT_FALSE(Ads::Advertisements_KolviAdsInternal_Show(Text(placement), Text("gamer-7"), Text("{}")))
                << step << placement;
            EXPECT_FALSE(ShellAdsCanShow(placement));
            EXPECT_FALSE(ShellAdsShow(placement, nullptr, nullptr));
        }
        ++step;
    }
    EXPECT_TRUE(log.GetMessages().empty()) << "the missing service is not an error";
}

} // namespace
