// The hall's first panel in the whole player: the test writes the demo content's panel bundle and
// the real shell runs it in this process on its default main screen (568 x 320 points at scale 2,
// so the canvas scaler's factor is 2). Frame 30's presented image shows the camera's black, the
// panel's sprite and the button's and the badge's stored colours where the scaler puts them, and
// the title lights only its rectangle, its hanzi laid out at 48 pixels from WenQuanYi and drawn
// as strokes (it matches its golden); a finger through the shell's window off the
// button clicks nothing, one on the button clicks it once, which turns the badge green. Pixels are
// y up from the lower-left corner (the image's rows are top first).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Classes/KolviAppController.h"
#include "Classes/PlayerProcessTestSupport.h"
#include "Classes/PresentedFrameTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/Demo/DemoPanelScene.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Tool/BuiltinFont.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "Testing/LogCapture.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/TouchDriver/TouchScript.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/RunLoop.h"
#include "Tools/DemoScripts/Panel/DemoClickCounter.h"
#include "UI/Graphics/Text.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerpaneltest
{
constexpr uint64_t kCheckedFrame = 30;
constexpr PresentedPixel kBlack = {0, 0, 0, 255};
constexpr PresentedPixel kRed = {255, 0, 0, 255};
constexpr PresentedPixel kBlue = {0, 0, 255, 255};
constexpr PresentedPixel kButton = {51, 153, 255, 255};
constexpr PresentedPixel kGrey = {127, 127, 127, 255};
constexpr PresentedPixel kGreen = {0, 255, 0, 255};
constexpr PresentedPixel kWhite = {255, 255, 255, 255};
constexpr const char* kFirstClickLine = "Start clicked 1";
constexpr const char* kCheckedFileName = "frame30.png";

// The panel bundle with the content tool's built-in resources.
std::string WritePanelBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description = MinimalPlayerData();
    if (const std::string error = AddBuiltinWidgetResources(description); !error.empty())
        return error;
    AddDemoPanelScene(description, 1);
    return WriteTestBundle(description, bundle);
}

// The pixel at (x, y) counted up from the bottom row.
PresentedPixel PixelUp(const EAGLPresentedImage& image, int32_t x, int32_t y)
{
    return PresentedPixelAt(image, x, image.height - 1 - y);
}

// One hand-worked pixel: where and what, by name.
struct Probe
{
    const char* what;
    int32_t x, y;
    PresentedPixel expected;
};

// True when every probe holds; each goes to standard error.
bool ProbesHold(const EAGLPresentedImage& image, const std::vector<Probe>& probes)
{
    bool hold = true;
    for (const Probe& probe : probes)
    {
        const PresentedPixel actual = PixelUp(image, probe.x, probe.y);
        const bool near = IsPresentedPixelNear(actual, probe.expected);
        std::fprintf(stderr, "%s (%d, %d): %d %d %d %d%s\n", probe.what, probe.x, probe.y, actual[0], actual[1],
                     actual[2], actual[3], near ? "" : " WRONG");
        hold = hold && near;
    }
    return hold;
}

// The rectangle's pixels (x from left to right, y from bottom to top, inclusive, y up) that are not black.
int64_t CountLit(const EAGLPresentedImage& image, int32_t left, int32_t right, int32_t bottom, int32_t top)
{
    int64_t lit = 0;
    for (int32_t y = bottom; y <= top; ++y)
        for (int32_t x = left; x <= right; ++x)
        {
            const PresentedPixel pixel = PixelUp(image, x, y);
            lit += pixel[0] > 1 || pixel[1] > 1 || pixel[2] > 1;
        }
    return lit;
}

// A font of the scene's (the texts' font) holds each hanzi of the title cached at 48 pixels
// (size 24 at the canvas's scale 2), drawn from a WenQuanYi face of the font's faces; each goes
// to standard error.
bool TitleCameFromWenQuanYi()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    FindObjectsOfClass(kClassID_Font, fonts, true);
    for (Object* object : fonts)
    {
        auto& font = static_cast<TextRenderingPrivate::Font&>(*object);
        bool all = true;
        for (const char16_t character : std::u16string_view(u"\u6b22\u8fce\u6765\u5230\u6e38\u620f\u5927\u5385"))
        {
            const FT_Face face = TextRenderingPrivate::FindFaceForCharacter(font.GetFaces(), font.m_FontNames,
                                                                           font.m_FallbackFonts, 0, character);
            const std::string family = face && face->family_name ? face->family_name : "";
            const bool cached = font.IsCharacterCached(character, 48, 0);
            std::fprintf(stderr, "U+%04X: %s, cached at 48: %d\n", unsigned(character), family.c_str(), int(cached));
            all = all && cached && family == "WenQuanYi Micro Hei";
        }
        if (all)
            return true;
    }
    return false;
}

uikit::Window& ShellWindow()
{
    return *static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window();
}

// Frame 30 checked by hand; a tap at (20, 20) points from frame 32 to 34 clicks nothing, one
// at the button's centre from frame 40 to 42 clicks it once; frame 50 shows the badge green. 0
// when all of it holds.
int RunPanelInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WritePanelBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    LogCapture log(true);
    EAGLPresentedImage checked, last;
    bool titleSettingsLoaded = false;
    int32_t clicksBeforeButton = -1;
    // Made on the first drawn frame: the shell's window exists only once it runs.
    std::optional<TouchDriver> fingers;
    std::optional<uikit::Point> buttonCentre;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        ++drawnFrames;
        if (!fingers)
            fingers.emplace(ShellWindow());
        const double now = double(drawnFrames) / 30.0;
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (drawnFrames == kCheckedFrame && main && main->surfaceGLES())
        {
            checked = main->surfaceGLES()->layer->GetPresentedImage();
            auto* title = FindDemoBehaviour<KolviEngine::UI::Text>(kDemoPanelTitleName);
            titleSettingsLoaded = TitleCameFromWenQuanYi() && title && title->get_fontSize() == 24 &&
                                  title->get_alignment() == KolviEngine::TextAnchor::MiddleCenter &&
                                  title->get_text()->ToUtf8() == kDemoPanelTitle;
        }
        if (drawnFrames == 32)
            fingers->Tap({20.0, 20.0});
        if (drawnFrames == 38)
        {
            const auto* counter = FindDemoBehaviour<KolviDemo::DemoClickCounter>(kDemoPanelCounterName);
            clicksBeforeButton = counter ? counter->clicks : -1;
        }
        if (drawnFrames == 40)
        {
            buttonCentre = fingers->WidgetCentre(std::string(kDemoPanelCanvasName) + "/" + kDemoPanelButtonName);
            if (buttonCentre)
                fingers->Tap(*buttonCentre);
        }
        fingers->Step(now);
        if (drawnFrames == 50)
        {
            if (main && main->surfaceGLES())
                last = main->surfaceGLES()->layer->GetPresentedImage();
            uikit::RunLoop::Main().Stop();
        }
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "frames %llu, %dx%d, title settings %d\n", (unsigned long long)drawnFrames, checked.width,
                 checked.height, int(titleSettingsLoaded));
    // The button's centre on the canvas, (0, -80) from the middle at scale 2, in the window's points.
    if (!buttonCentre || buttonCentre->x != 284.0 || buttonCentre->y != 240.0)
    {
        std::fprintf(stderr, "button centre %s\n", buttonCentre ? "misplaced" : "not found");
        return 5;
    }
    if (checked.width != 1136 || checked.height != 640 || last.width != 1136 || last.height != 640)
        return 4;
    if (!WritePNG(folder + "/" + kCheckedFileName, GoldenImage{checked.width, checked.height, checked.rgba}).empty())
        return 5;
    bool held = titleSettingsLoaded && ProbesHold(checked, {{"corner", 5, 5, kBlack},
                                                            {"panel, left half", 468, 400, kRed},
                                                            {"panel, right half", 668, 400, kBlue},
                                                            {"button, away from its label", 458, 130, kButton},
                                                            {"badge", 68, 60, kGrey},
                                                            {"left of the panel", 366, 400, kBlack},
                                                            {"right of the panel", 769, 400, kBlack},
                                                            {"between the panel and the button", 568, 250, kBlack},
                                                            // The title's last hanzi, 厅: its strokes are
                                                            // lit, the space they enclose is not.
                                                            {"title, the left stroke", 719, 585, kWhite},
                                                            {"title, the roof", 735, 598, kWhite},
                                                            {"title, the hook's stem", 740, 575, kWhite},
                                                            {"title, left of the stem", 730, 575, kBlack},
                                                            {"title, under the roof", 735, 593, kBlack}});
    // The panel: 400 x 240 pixels centred at (568, 400), drawn over all of it.
    const int64_t panelPixels = CountLit(checked, 368, 767, 280, 519);
    std::fprintf(stderr, "panel pixels lit %lld of %d\n", (long long)panelPixels, 400 * 240);
    held = held && panelPixels == 400 * 240;
    // The title's rectangle: 600 x 80 pixels centred at (568, 580); above the panel nothing else
    // is drawn, so every lit pixel there is the title's.
    const int64_t litAbovePanel = CountLit(checked, 0, checked.width - 1, 520, checked.height - 1);
    const int64_t litInTitle = CountLit(checked, 268, 868, 540, 620);
    std::fprintf(stderr, "lit above the panel %lld, in the title's rectangle %lld\n", (long long)litAbovePanel,
                 (long long)litInTitle);
    held = held && litInTitle > 0 && litAbovePanel == litInTitle;
    const size_t clickLines = log.CountMessage(kFirstClickLine) + log.CountMessage("Start clicked 2");
    std::fprintf(stderr, "clicks before the button %d, click lines %zu\n", clicksBeforeButton, clickLines);
    held = held && clicksBeforeButton == 0 && clickLines == 1 && log.CountMessage(kFirstClickLine) == 1;
    held = ProbesHold(last, {{"badge after the click", 68, 60, kGreen}}) && held;
    return held ? 0 : 6;
}

[[noreturn]] void RunPanel(const std::string& folder)
{
    std::_Exit(RunPanelInFolder(folder));
}

TEST(KolviPlayerPanelDeathTest, TheHallPanelScaledToTheScreenMatchesItsGoldenAndAFingerOnItsButtonClicksItOnce)
{
    TemporaryFolder folder("player-panel");
    EXPECT_EXIT(RunPanel(folder.Path()), testing::ExitedWithCode(0), "frames 50");
    ExpectPNGMatchesGolden("PlayerHallPanel", folder.Path() + "/" + kCheckedFileName);
}
// A touch script replayed through the shell's window on the scaler's reference screen (568 x 320
// points): a tap at (20, 20) on drawn frame 20 clicks nothing, the one at the button's centre
// (284, 240) on frame 30 clicks it once. 0 when it was one click.
int RunTouchScriptInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WritePanelBundle(bundle); !error.empty())
        return 2;
    const std::string script = folder + "/touches.txt";
    std::ofstream(script) << "# a miss, then the button\nat 20 tap 20 20\nat 30 tap 284 240\n";
    TouchScript read = ReadTouchScript(script);
    if (!read.error.empty())
        return 3;
    TouchScriptPlayer touches(std::move(read));
    uikit::Screen::SetMain({568, 320}, 1);
    int32_t clicks = -1;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        ++drawnFrames;
        touches.Step(ShellWindow(), drawnFrames, double(drawnFrames) / 30.0);
        if (drawnFrames < 50)
            return;
        const auto* counter = FindDemoBehaviour<KolviDemo::DemoClickCounter>(kDemoPanelCounterName);
        clicks = counter && touches.Done() ? counter->clicks : -1;
        uikit::RunLoop::Main().Stop();
    });
    RunBundleInProcess(bundle);
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "touch script: %d clicks\n", clicks);
    return clicks == 1 ? 0 : 4;
}

TEST(KolviPlayerTouchScriptDeathTest, TheScriptsTapAtTheButtonsCentreClicksItOnce)
{
    TemporaryFolder folder("player-touches");
    EXPECT_EXIT(std::_Exit(RunTouchScriptInFolder(folder.Path())), testing::ExitedWithCode(0), "touch script: 1 clicks");
}

// The player reads its -touches script before it starts: a bad line ends the run at once with
// the line's reason; a good script runs to the end.
TEST(KolviPlayerTouchScriptTest, ThePlayerRefusesABadScriptAndRunsAGoodOne)
{
    TemporaryFolder folder("player-touch-options");
    const std::string script = folder.Path() + "/touches.txt";
    std::ofstream(script) << "at 30 tap 284\n";
    PlayerProcess refused({"-headless", "-bundle", KOLVI_DEMO_BUNDLE_PATH, "-frames", "2", "-touches", script});
    EXPECT_EQ(refused.Finish(), 1);
    EXPECT_NE(refused.Output().find("kolvi-player: -touches: line 1: a tap is"), std::string::npos) << refused.Output();
    EXPECT_EQ(refused.Output().find("Initialize engine version"), std::string::npos) << "nothing started";

    std::ofstream(script) << "at 2 tap 284 240\nat 3 drag 10 10 100 100 3\n";
    PlayerProcess replayed({"-headless", "-bundle", KOLVI_DEMO_BUNDLE_PATH, "-frames", "20", "-touches", script});
    EXPECT_EQ(replayed.Finish(), 0) << replayed.Output();
    EXPECT_NE(replayed.Output().find("Frames: 20 "), std::string::npos) << replayed.Output();
}
} // namespace playerpaneltest
