#pragma once
// Fixture pieces of the view tests: the shell's flags, the engine's screen manager and screen
// values, the main screen, and a stand-in for the main display's surface that records every
// rebuild and every frame the view asks for.
#include <vector>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/View.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace viewtest
{
// A phone in portrait: 320 x 480 points at scale 2, 640 x 960 pixels.
constexpr uikit::Size kScreenPoints{320.0, 480.0};
constexpr double kScreenScale = 2.0;

// The process-wide state the views read, set up and restored around one test.
class ShellViewEnvironment
{
public:
    ShellViewEnvironment()
    {
        ResetShellState();
        SetOSVersionFlags("9.1");
        GetIPhoneScreenState() = IPhoneScreenState{};
        CreateScreenManager();
        uikit::Screen::SetMain(kScreenPoints, kScreenScale);
        KolviRenderingView::InitializeForAPI(kKolviRenderingAPIOpenGLES3);
    }
    ~ShellViewEnvironment()
    {
        KolviRenderingView::InitializeForAPI(kKolviRenderingAPINone);
        uikit::Screen::ResetForTests();
        DestroyScreenManager();
        GetIPhoneScreenState() = IPhoneScreenState{};
        uikit::View::SetAnimationsEnabled(true);
        ResetShellState();
    }
    ShellViewEnvironment(const ShellViewEnvironment&) = delete;
    ShellViewEnvironment& operator=(const ShellViewEnvironment&) = delete;
};

// The main display as the view sees it: a surface record that each rebuild gives the requested
// parameters, as the display would build them.
class RecordingSurfaceHost : public KolviViewSurfaceHost
{
public:
    struct Frame
    {
        bool presentSuppressed;
    };

    const KolviDisplaySurfaceBase* mainSurface() const override { return hasSurface ? &surface : nullptr; }
    void recreateMainSurface(const RenderingSurfaceParams& params) override
    {
        rebuilds.push_back(params);
        hasSurface = true;
        surface.renderWidth = uint32_t(params.renderWidth);
        surface.renderHeight = uint32_t(params.renderHeight);
        surface.sampleCount = params.sampleCount;
        surface.srgbColor = params.srgbColor;
        surface.noDepthStencil = params.noDepthStencil;
    }
    RenderPluginDelegate* renderDelegate() const override { return delegate; }
    void repaintFrame() override { frames.push_back({GetShellState().suppressPresent}); }

    bool hasSurface = false;
    KolviDisplaySurfaceBase surface;
    RenderPluginDelegate* delegate = nullptr;
    std::vector<RenderingSurfaceParams> rebuilds;
    std::vector<Frame> frames;
};
} // namespace viewtest
