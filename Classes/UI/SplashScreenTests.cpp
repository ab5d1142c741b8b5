/*
 * Checks the splash screen at two levels: the pure choices made from a device description and a
 * property list, and the splash as really shown in a window. The pure choices run as tables of
 * cases, each row turned into settings by MakeSplashSettings and compared field by field. The
 * shown splash runs on a fixture that writes a bundle folder, opens it as the main bundle and then
 * shows the splash, in that order. Main bundle, main screen, device, version flags, splash and
 * activity indicator are all process-wide, so the fixture puts them back after each test.
 */
#include "Classes/UI/SplashScreen.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/PropertyList.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"

namespace
{
namespace fs = std::filesystem;
using uikit::InterfaceOrientation;

// These constants are property list array text, not orientation values: InfoList or a fixture test
// pastes them behind "UISupportedInterfaceOrientations = " and the parser reads them.
constexpr const char* kPortraitOnly = "[UIInterfaceOrientationPortrait]";
constexpr const char* kLandscapeOnly = "[UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft]";
// Without upside down, the full mask is 2 + 8 + 16 = 26. A 736-point phone keeps all of it, a
// 568-point phone is cut down to portrait, 2.
constexpr const char* kPortraitAndLandscape =
    "[UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft]";
constexpr const char* kAllFour = "[UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown, "
                                 "UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft]";

// Width and height are points as measured, so a phone held sideways is passed as 568 by 320. The
// defaults describe 8.0 or later; pass true, false for a 7.x system and false, false for one
// before 7.0.
SplashDevice Phone(double width, double height, double scale, bool atLeast70 = true, bool atLeast80 = true)
{
    // The braces fill SplashDevice by position, tablet flag first. A member added or moved there
    // has to be matched here and in Tablet.
    return {false, {width, height}, scale, atLeast70, atLeast80};
}

// The size stays at the portrait 768 by 1024; landscape cases differ only in the orientation they
// ask for.
SplashDevice Tablet(double scale, bool atLeast70 = true, bool atLeast80 = true)
{
    return {true, {768, 1024}, scale, atLeast70, atLeast80};
}

// Goes through the real parser, so the cases also depend on the text form of the list. An empty
// storyboard argument leaves the key out instead of writing it without a value.
uikit::PropertyList InfoList(const std::string& orientations, const std::string& storyboard = "")
{
    std::string text = "UISupportedInterfaceOrientations = " + orientations + "\n";
    if (!storyboard.empty())
        text += "UILaunchStoryboardName = " + storyboard + "\n";
    std::string error;
    auto list = uikit::PropertyList::Parse(text, "Info.plist", error);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result can't do. After a parse error the test is marked failed and goes on with an empty
    // list.
    EXPECT_TRUE(list) << error;
    return list.value_or(uikit::PropertyList{});
}

struct LaunchImageCase
{
    // Printed with each failed check, as the only hint to which row of the table failed.
    const char* what;
    SplashDevice device;
    const char* orientations;
    // The orientation asked for, which need not be among the supported ones: a landscape-only
    // 736-point phone asked for portrait still gets the landscape name.
    InterfaceOrientation orientation;
    // Names the pretend asset catalog holds, without folder or extension. Empty means each look-up
    // misses.
    std::set<std::string> assetCatalog;
    LaunchImageName expected;
};

// For bundle images, the expected names carry 800 on 667 and 736 points, 700 on the other devices
// from 7.0 on, and no number before 7.0. Only 736 points gets @3x; a 667-point phone or a tablet
// at scale 3 stops at @2x. The longer side counts as the height, so 568 by 320 still gives 568h.
TEST(LaunchImageTest, NamesForPhonesAndTablets)
{
    const auto portrait = InterfaceOrientation::Portrait;
    const auto landscape = InterfaceOrientation::LandscapeRight;
    // Many rows differ from a neighbour in one thing only. With LaunchImage~568h in the catalog, a
    // 320 by 568 phone takes it, the same phone before 7.0 gets LaunchImage-568h@2x, and a 375 by
    // 667 phone gets its bundle name.
    const LaunchImageCase cases[] = {
        {"667 points at scale 3 stops at @2x", Phone(375, 667, 3), kPortraitOnly, portrait, {},
         {"LaunchImage-800-667h@2x", false}},
        {"736 points at scale 3 turned to landscape", Phone(414, 736, 3), kPortraitAndLandscape, landscape, {},
         {"LaunchImage-800-Landscape-736h@3x", false}},
        {"736 points in portrait", Phone(414, 736, 3), kPortraitAndLandscape, portrait, {},
         {"LaunchImage-800-Portrait-736h@3x", false}},
        {"736 points landscape-only asked for portrait", Phone(414, 736, 3), kLandscapeOnly, portrait, {},
         {"LaunchImage-800-Landscape-736h@3x", false}},
        {"tablet at scale 2 in portrait", Tablet(2), kAllFour, portrait, {}, {"LaunchImage-700-Portrait@2x~ipad", false}},
        {"tablet before 7.0 at scale 1 in landscape", Tablet(1, false, false), kAllFour, landscape, {},
         {"LaunchImage-Landscape~ipad", false}},
        {"tablet at scale 3 stops at @2x", Tablet(3), kAllFour, landscape, {}, {"LaunchImage-700-Landscape@2x~ipad", false}},
        {"568 points, images not by orientation", Phone(320, 568, 2), kPortraitAndLandscape, landscape, {},
         {"LaunchImage-700-568h@2x", false}},
        {"568 points measured in landscape", Phone(568, 320, 2), kPortraitOnly, portrait, {},
         {"LaunchImage-700-568h@2x", false}},
        {"480 points at scale 2", Phone(320, 480, 2), kPortraitOnly, portrait, {}, {"LaunchImage-700@2x", false}},
        {"480 points at scale 1 before 7.0", Phone(320, 480, 1, false, false), kPortraitOnly, portrait, {},
         {"LaunchImage", false}},
        {"667 points at scale 2", Phone(375, 667, 2), kPortraitOnly, portrait, {}, {"LaunchImage-800-667h@2x", false}},
        {"asset catalog image for the screen", Phone(320, 568, 2), kPortraitOnly, portrait, {"LaunchImage~568h"},
         {"LaunchImage~568h", true}},
        {"asset catalog image for the tablet", Tablet(2), kAllFour, portrait, {"LaunchImage~iPad"},
         {"LaunchImage~iPad", true}},
        {"asset catalog image of no named screen", Phone(320, 480, 2), kPortraitOnly, portrait, {"LaunchImage"},
         {"LaunchImage", true}},
        {"asset catalog image of another screen only", Phone(375, 667, 2), kPortraitOnly, portrait, {"LaunchImage~568h"},
         {"LaunchImage-800-667h@2x", false}},
        {"no asset catalog before 7.0", Phone(320, 568, 2, false, false), kPortraitOnly, portrait, {"LaunchImage~568h"},
         {"LaunchImage-568h@2x", false}},
    };
    for (const LaunchImageCase& c : cases)
    {
        const uikit::PropertyList info = InfoList(c.orientations);
        const SplashSettings settings = MakeSplashSettings(&info, c.device);
        std::vector<std::string> asked;
        // The suffix is worked out first from the settings and the orientation asked for. On 568
        // points it adds nothing even in landscape, while on 736 points it gives the Landscape or
        // Portrait part of the name. The callback stands in for the catalog and records each name
        // it is asked for.
        const LaunchImageName image =
            ChooseLaunchImage(c.device, LaunchImageOrientationSuffix(settings, c.orientation), [&](const std::string& name) {
                asked.push_back(name);
                return c.assetCatalog.count(name) != 0;
            });
        EXPECT_EQ(image.name, c.expected.name) << c.what;
        EXPECT_EQ(image.inAssetCatalog, c.expected.inAssetCatalog) << c.what;
        // Counts the look-ups as well as their result: a miss must lead straight to the bundle
        // name, without trying other catalog names, and before 7.0 the catalog must not be asked
        // at all.
        EXPECT_EQ(asked.size(), c.device.atLeast70 ? 1u : 0u) << c.what << ": one asset catalog look-up from 7.0 on";
    }
}

struct SettingsCase
{
    const char* what;
    SplashDevice device;
    const char* orientations;
    const char* storyboard;
    // One bit for each orientation, 1 shifted by its value: portrait 2, upside down 4, landscape
    // right 8, landscape left 16.
    uikit::InterfaceOrientationMask mask;
    // True only where the system is 8.0 or later and the named file is the one for this kind of
    // device; an iPad file on a phone doesn't count.
    bool useLaunchScreenFile;
    // Needs both a usable launch screen file and a list without portrait. The mask is then
    // narrowed to landscape right alone, 8.
    bool landscapeOnlyLaunchScreen;
    // True on the tablet and on 736 points, where the image changes with the orientation and the
    // mask keeps every listed bit.
    bool orientationDependentImages;
};

TEST(SplashSettingsTest, OrientationMaskFollowsThePropertyListAndTheLaunchScreen)
{
    // Where images don't depend on orientation, portrait wins: portrait plus both landscapes gives
    // 2, not 26. Without portrait both landscapes stay, 8 + 16 = 24, unless a launch screen file
    // is used, which leaves 8.
    const SettingsCase cases[] = {
        {"landscape only with the launch screen file", Phone(320, 568, 2), kLandscapeOnly, "LaunchScreen-iPhone", 8,
         true, true, false},
        {"portrait and landscape on 568 points", Phone(320, 568, 2), kPortraitAndLandscape, "", 2, false, false, false},
        {"landscape only without a launch screen file", Phone(320, 568, 2), kLandscapeOnly, "", 24, false, false, false},
        {"the tablet's launch screen on a phone", Phone(320, 568, 2), kLandscapeOnly, "LaunchScreen-iPad", 24, false,
         false, false},
        {"launch screen file before 8.0", Phone(320, 568, 2, true, false), kLandscapeOnly, "LaunchScreen-iPhone", 24,
         false, false, false},
        {"portrait with the launch screen file", Phone(320, 568, 2), kPortraitAndLandscape, "LaunchScreen-iPhone", 2,
         true, false, false},
        {"tablet keeps every orientation", Tablet(2), kAllFour, "LaunchScreen-iPad", 30, true, false, true},
        {"736 points keep every orientation", Phone(414, 736, 3), kPortraitAndLandscape, "", 26, false, false, true},
        {"no orientations", Phone(320, 568, 2), "[]", "", 0, false, false, false},
    };
    for (const SettingsCase& c : cases)
    {
        const uikit::PropertyList info = InfoList(c.orientations, c.storyboard);
        const SplashSettings settings = MakeSplashSettings(&info, c.device);
        EXPECT_EQ(settings.supportedOrientations(), c.mask) << c.what;
        EXPECT_EQ(settings.useLaunchScreenFile, c.useLaunchScreenFile) << c.what;
        EXPECT_EQ(settings.landscapeOnlyLaunchScreen, c.landscapeOnlyLaunchScreen) << c.what;
        EXPECT_EQ(settings.orientationDependentImages, c.orientationDependentImages) << c.what;
    }
    // No property list at all must act like an empty orientation list: mask 0, and no crash on the
    // null pointer.
    EXPECT_EQ(MakeSplashSettings(nullptr, Phone(320, 568, 2)).supportedOrientations(), 0u);
}

// A bundle folder, the main screen, the device and the system version for a shown splash.
class SplashScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep test processes running side by side out of each other's
        // folder.
        m_Folder = fs::temp_directory_path() / ("kolvi_splash_" + std::to_string(getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since a stray image
        // would change which file is found.
        fs::remove_all(m_Folder);
        // Makes the bundle folder and the catalog folder in one call. Write needs both, because an
        // output stream doesn't create folders.
        fs::create_directories(m_Folder / kAssetCatalogFolder);
        // Both version thresholds, 7.0 and 8.0, are passed by default; tests for the older path
        // set 7.1 before showing the splash.
        SetOSVersionFlags("9.1");
    }

    void TearDown() override
    {
        // Taken down from the inside out: the indicator sits in the splash and the splash in the
        // window, which was handed over as a raw pointer and so must outlive both calls.
        HideActivityIndicator();
        HideSplashScreen();
        m_Window.reset();
        uikit::Bundle::SetMain(std::nullopt);
        // Set to a fixed screen, not to a remembered one; Show sets its own before it builds a
        // window.
        uikit::Screen::SetMain({568, 320}, 2);
        uikit::Device::Current() = uikit::Device{};
        ResetShellState();
        fs::remove_all(m_Folder);
    }

    void Write(const std::string& name)
    {
        // The content is no real image: the tests compare paths, so a file only has to exist. The
        // temporary stream closes at the end of the statement, so the file is complete before the
        // next call.
        std::ofstream(m_Folder / name, std::ios::binary) << "contents";
    }

    std::string PathOf(const std::string& name) const { return (m_Folder / name).string(); }

    // Takes the whole property list text. The assertion leaves only this helper when opening
    // fails; the calling test carries on.
    void OpenBundle(const std::string& info)
    {
        std::ofstream(m_Folder / uikit::Bundle::kInfoFileName, std::ios::binary) << info;
        std::string error;
        auto bundle = uikit::Bundle::Open(m_Folder.string(), error);
        ASSERT_TRUE(bundle) << error;
        uikit::Bundle::SetMain(std::move(bundle));
    }

    // Shows the splash in a visible window of the main screen's size.
    SplashScreen& Show(uikit::Size screen, double scale, uikit::UserInterfaceIdiom idiom = uikit::UserInterfaceIdiom::Phone)
    {
        // Screen and idiom come first, because the window takes its size from the main screen's
        // bounds and the splash picks its image for the device.
        uikit::Screen::SetMain(screen, scale);
        uikit::Device::Current().idiom = idiom;
        m_Window = std::make_shared<uikit::Window>(uikit::Screen::Main().Bounds());
        m_Window->MakeKeyAndVisible();
        ShowSplashScreen(m_Window.get());
        EXPECT_NE(SplashScreen::Instance(), nullptr);
        // Refers to the current instance, which HideSplashScreen clears, so don't use the
        // reference after that call.
        return *SplashScreen::Instance();
    }

    fs::path m_Folder;
    // Held here so that the window outlives Show. A second Show in the same test replaces it,
    // which is why the loops hide the splash before they go round.
    std::shared_ptr<uikit::Window> m_Window;
};

TEST_F(SplashScreenTest, ShowsTheLaunchImageOfTheScreenAsTheWindowsRoot)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kPortraitOnly + "\n");
    Write("LaunchImage-700-568h@2x.png");
    SplashScreen& splash = Show({320, 568}, 2);

    ASSERT_NE(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(m_Window->RootViewController(), SplashScreenController::Instance());
    EXPECT_EQ(SplashScreenController::Instance()->GetView().get(), &splash);
    EXPECT_EQ(splash.Superview(), m_Window.get());
    // The last subview is drawn on top, so nothing in the window covers the splash.
    EXPECT_EQ(m_Window->Subviews().back().get(), &splash);
    EXPECT_EQ(splash.ContentScaleFactor(), 2.0);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), uikit::kOrientationMaskPortrait);
    EXPECT_EQ(splash.xibView(), nullptr);
    ASSERT_NE(splash.imageView(), nullptr);
    EXPECT_EQ(splash.imageView()->resourcePath(), PathOf("LaunchImage-700-568h@2x.png"));
    EXPECT_EQ(splash.imageView()->Superview(), &splash);
    // The image view's frame is compared only after a layout pass has run.
    m_Window->LayoutIfNeeded();
    EXPECT_EQ(splash.imageView()->Frame(), splash.Bounds());
    EXPECT_EQ(splash.Transform(), uikit::AffineTransform{});

    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    for (const auto& subview : m_Window->Subviews())
        EXPECT_EQ(dynamic_cast<SplashScreen*>(subview.get()), nullptr);
    // Hiding with nothing shown must do nothing; TearDown relies on this too.
    HideSplashScreen();
}

// An image that isn't in the bundle still gives an image view, with an empty path, so callers need
// not expect null here.
TEST_F(SplashScreenTest, MissingImageLeavesTheImageViewEmpty)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kPortraitOnly + "\n");
    const SplashScreen& splash = Show({320, 568}, 2);
    ASSERT_NE(splash.imageView(), nullptr);
    EXPECT_EQ(splash.imageView()->resourcePath(), "");
}

// OpenBundle is left out on purpose: there is neither a property list nor a folder to search.
TEST_F(SplashScreenTest, WithoutAMainBundleTheSplashIsEmpty)
{
    const SplashScreen& splash = Show({320, 568}, 2);
    ASSERT_NE(splash.imageView(), nullptr);
    EXPECT_EQ(splash.imageView()->resourcePath(), "");
}

TEST_F(SplashScreenTest, AssetCatalogImageComesFirst)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kPortraitOnly + "\n");
    // Both images are there, so the result shows which place is searched first and not merely
    // which file exists.
    Write("LaunchImage-700-568h@2x.png");
    Write(std::string(kAssetCatalogFolder) + "/LaunchImage~568h.png");
    const SplashScreen& splash = Show({320, 568}, 2);
    ASSERT_NE(splash.imageView(), nullptr);
    EXPECT_EQ(splash.imageView()->resourcePath(), PathOf(std::string(kAssetCatalogFolder) + "/LaunchImage~568h.png"));
}

TEST_F(SplashScreenTest, LaunchScreenFileReplacesTheImageAndLandscapeOnlyTurnsTheSplash)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kLandscapeOnly +
               "\nUILaunchStoryboardName = LaunchScreen-iPhone\n");
    Write("LaunchScreen-iPhone.nib");
    Write("LaunchImage-700-568h@2x.png");
    SplashScreen& splash = Show({568, 320}, 2);

    ASSERT_NE(splash.xibView(), nullptr);
    EXPECT_EQ(splash.xibView()->resourcePath(), PathOf("LaunchScreen-iPhone.nib"));
    // The matching launch image was written as well, so a null image view means the launch screen
    // file replaced it.
    EXPECT_EQ(splash.imageView(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), uikit::kOrientationMaskLandscapeRight);
    EXPECT_EQ(ControllerOrientation(*SplashScreenController::Instance()), InterfaceOrientation::LandscapeRight);
    // Kept in landscape right, which the controller already is: no turn.
    EXPECT_EQ(splash.Transform(), uikit::AffineTransform{});
    EXPECT_EQ(splash.Bounds().size, (uikit::Size{568, 320}));

    // A second update keeps the loaded file.
    BundleResourceView* loaded = splash.xibView();
    // Comparing the pointer, not the path, shows that the view was kept and not loaded again.
    splash.updateOrientation(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(splash.xibView(), loaded);

    splash.FreeSubviews();
    EXPECT_EQ(splash.xibView(), nullptr);
    EXPECT_TRUE(splash.Subviews().empty());
}

TEST_F(SplashScreenTest, LaunchScreenFileMissingFromTheBundleFallsBackToTheImage)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kPortraitOnly +
               "\nUILaunchStoryboardName = LaunchScreen-iPhone\n");
    // The settings accept the launch screen by its name alone; the nib itself isn't written, so
    // the fallback happens only when the file is looked up.
    Write("LaunchImage-700-568h@2x.png");
    const SplashScreen& splash = Show({320, 568}, 2);
    EXPECT_EQ(splash.xibView(), nullptr);
    ASSERT_NE(splash.imageView(), nullptr);
    EXPECT_EQ(splash.imageView()->resourcePath(), PathOf("LaunchImage-700-568h@2x.png"));
}

TEST_F(SplashScreenTest, PortraitImageIsTurnedToStandUprightInALandscapeWindow)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kLandscapeOnly + "\n");
    SplashScreen& splash = Show({568, 320}, 2);
    SplashScreenController& controller = *SplashScreenController::Instance();
    ASSERT_EQ(ControllerOrientation(controller), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(splash.Transform(), TransformBetweenOrientations(InterfaceOrientation::LandscapeRight,
                                                              InterfaceOrientation::Portrait));
    // A quarter turn swaps the sides: bounds of 320 by 568 under the transform cover the 568 by
    // 320 window.
    EXPECT_EQ(splash.Bounds().size, (uikit::Size{320, 568}));
}

struct RotationCase
{
    const char* what;
    const char* version;
    // Which rotation callbacks the window sends. It is set apart from the version, so each case
    // has to pair the two itself.
    uikit::Window::RotationPath path;
};

TEST_F(SplashScreenTest, ImagesFollowTheTurnOnATablet)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kAllFour + "\n");
    Write("LaunchImage-700-Portrait@2x~ipad.png");
    Write("LaunchImage-700-Landscape@2x~ipad.png");
    const RotationCase cases[] = {
        {"size transition", "9.1", uikit::Window::RotationPath::SizeTransition},
        {"will and did rotate", "7.1", uikit::Window::RotationPath::WillDidRotate},
    };
    for (const RotationCase& c : cases)
    {
        SetOSVersionFlags(c.version);
        SplashScreen& splash = Show({768, 1024}, 2, uikit::UserInterfaceIdiom::Pad);
        // Has to follow Show, which makes a new window for each case.
        m_Window->SetRotationPath(c.path);
        ASSERT_NE(splash.imageView(), nullptr) << c.what;
        EXPECT_EQ(splash.imageView()->resourcePath(), PathOf("LaunchImage-700-Portrait@2x~ipad.png")) << c.what;
        // In UIKit's numbering 18 is flexible width, 2, plus flexible height, 16: the splash grows
        // with its window in both directions.
        EXPECT_EQ(splash.GetAutoresizingMask(), 18u) << c.what;

        ASSERT_TRUE(m_Window->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft)) << c.what;
        EXPECT_EQ(splash.imageView()->resourcePath(), PathOf("LaunchImage-700-Landscape@2x~ipad.png")) << c.what;
        // Upside down has no image of its own and shares the portrait one, so this turn must
        // switch the name back.
        ASSERT_TRUE(m_Window->RotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown)) << c.what;
        EXPECT_EQ(splash.imageView()->resourcePath(), PathOf("LaunchImage-700-Portrait@2x~ipad.png")) << c.what;
        HideSplashScreen();
    }
}

TEST_F(SplashScreenTest, FixedImageIsTurnedBackAfterARotation)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kLandscapeOnly + "\n");
    const struct
    {
        RotationCase rotation;
        uikit::AffineTransform upright;
    } cases[] = {
        // From 8.0 on relative to the controller, now in landscape left.
        {{"size transition", "9.1", uikit::Window::RotationPath::SizeTransition},
         TransformBetweenOrientations(InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait)},
        // Before, relative to portrait.
        {{"will and did rotate", "7.1", uikit::Window::RotationPath::WillDidRotate}, uikit::AffineTransform{}},
    };
    for (const auto& c : cases)
    {
        SetOSVersionFlags(c.rotation.version);
        SplashScreen& splash = Show({568, 320}, 2);
        m_Window->SetRotationPath(c.rotation.path);
        const std::string image = splash.imageView()->resourcePath();
        // What the platform's own rotation of the root view leaves behind.
        splash.SetTransform(TransformForOrientation(InterfaceOrientation::PortraitUpsideDown));

        ASSERT_TRUE(m_Window->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft)) << c.rotation.what;
        EXPECT_EQ(splash.Transform(), c.upright) << c.rotation.what;
        EXPECT_EQ(splash.imageView()->resourcePath(), image) << c.rotation.what;
        HideSplashScreen();
    }
}

TEST_F(SplashScreenTest, ActivityIndicatorShowsOnceAndHides)
{
    OpenBundle(std::string("UISupportedInterfaceOrientations = ") + kPortraitOnly + "\n");
    SplashScreen& splash = Show({320, 568}, 3);

    ShowActivityIndicator(&splash, 0);
    ActivityIndicator* indicator = CurrentActivityIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(indicator->style(), 0);
    EXPECT_EQ(indicator->ContentScaleFactor(), 3.0);
    EXPECT_EQ(indicator->Superview(), &splash);
    m_Window->LayoutIfNeeded();
    // Half of the 320 by 568 splash: 160 across and 284 down.
    EXPECT_EQ(indicator->Center(), (uikit::Point{160, 284}));

    // A second one while it is shown does nothing.
    ShowActivityIndicator(&splash, 2);
    EXPECT_EQ(CurrentActivityIndicator(), indicator);
    EXPECT_EQ(indicator->style(), 0);

    // Keeps the indicator alive past HideActivityIndicator, so that its stopped state and its
    // missing parent can still be read.
    const std::shared_ptr<uikit::View> keep = indicator->shared_from_this();
    HideActivityIndicator();
    EXPECT_EQ(CurrentActivityIndicator(), nullptr);
    EXPECT_FALSE(static_cast<ActivityIndicator&>(*keep).isAnimating());
    EXPECT_EQ(keep->Superview(), nullptr);
    HideActivityIndicator();

    // A negative style shows none.
    ShowActivityIndicator(&splash, -1);
    EXPECT_EQ(CurrentActivityIndicator(), nullptr);
    // Nor does a missing parent.
    ShowActivityIndicator(nullptr, 1);
    EXPECT_EQ(CurrentActivityIndicator(), nullptr);
}
} // namespace
