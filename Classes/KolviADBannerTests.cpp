// Banner layout in a 320 x 480 parent: the layout-code table for both ad types, a banner not shown
// or whose advertisement failed waits below the parent, and the user-defined centre.
#include "Classes/KolviADBanner.h"

#include <gtest/gtest.h>

namespace
{
// Each case gets a new parent and banner, so no position carries over. Code 9 is binary 1001:
// vertical 1 is the bottom and horizontal 2 the centre, which gives 160 and 480 - 125 = 355.
TEST(KolviADBanner, TheLayoutCodePlacesTheBanner)
{
    struct LayoutCase
    {
        const char* name;
        int32_t adType;
        int32_t layout;
        uikit::Point center;
    };
    // The plain banner is 320 x 50, the medium rectangle 300 x 250.
    const LayoutCase cases[] = {
        {"medium rectangle, right and centred (6)", 1, 6, {320.0 - 150.0, 240.0}},
        {"medium rectangle, left and top (0)", 1, 0, {150.0, 125.0}},
        {"medium rectangle, centre and bottom (9)", 1, 9, {160.0, 480.0 - 125.0}},
        {"plain banner, bottom; bit 2 ignored (5)", 0, 5, {160.0, 480.0 - 25.0}},
        {"plain banner, top (2: only bit 0 counts)", 0, 2, {160.0, 25.0}},
    };
    for (const LayoutCase& layoutCase : cases)
    {
        SCOPED_TRACE(layoutCase.name);
        uikit::View parent(uikit::Rect{{0, 0}, {320, 480}});
        KolviADBanner banner(parent, layoutCase.layout, layoutCase.adType);
        const double height = layoutCase.adType == 1 ? 250.0 : 50.0;
        // Before showBanner the centre lies one banner height below the parent's edge: 730 for the
        // rectangle, 530 for the plain banner.
        EXPECT_EQ(banner.view().Center().y, 480.0 + height) << "not shown: below the parent";
        banner.showBanner(true);
        EXPECT_EQ(banner.view().Center(), layoutCase.center);
        EXPECT_TRUE(banner.adVisible());
    }
}

// The failure callback is called directly, as the banner view would do. It must both clear the
// shown flag and move the centre from 455 to 530.
TEST(KolviADBanner, AFailedAdvertisementTakesTheBannerOffScreen)
{
    uikit::View parent(uikit::Rect{{0, 0}, {320, 480}});
    KolviADBanner banner(parent, 1, 0);
    banner.showBanner(true);
    banner.bannerViewDidFailToReceiveAd(banner.view(), "no fill");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_EQ(banner.view().Center().y, 480.0 + 50.0);
}

// The rectangle takes both coordinates. The plain banner takes only y, and its x stays at half the
// parent's width, 320 / 2 = 160.
TEST(KolviADBanner, AUserLayoutUsesTheGivenCentre)
{
    uikit::View parent(uikit::Rect{{0, 0}, {320, 480}});
    KolviADBanner medium(parent, -1, 1);
    medium.showBanner(true);
    medium.positionForUserLayout({100.0, 200.0});
    EXPECT_EQ(medium.view().Center(), (uikit::Point{100.0, 200.0}));
    KolviADBanner plain(parent, -1, 0);
    plain.showBanner(true);
    plain.positionForUserLayout({100.0, 200.0});
    EXPECT_EQ(plain.view().Center(), (uikit::Point{160.0, 200.0})) << "the plain banner stays centred";
}
} // namespace
