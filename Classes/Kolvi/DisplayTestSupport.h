#pragma once
// The fixture of the display and surface tests: Mesa's software rasteriser, OpenGL ES 3 selected
// by the application delegate, a 64 x 48 point main screen at scale 1 whose display has a
// rendering view and a surface record, a fresh display manager, and the shell's flags, the
// selection and the screen list back to their start afterwards.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/Kolvi/GlesHelper.h"
#include "Classes/Kolvi/OpenGLES3OnlyEntries.h"
#include "Classes/KolviAppController.h"
#include "Classes/RenderingPlatform.h"
#include "Classes/ShellEngineEntries.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/EAGL/EAGLTestEnvironment.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

class DisplayTestFixture : public EAGLTestEnvironment
{
protected:
    static constexpr double kWidth = 64.0;
    static constexpr double kHeight = 48.0;

    void SetUp() override
    {
        ResetShellState();
        ResetRenderingSelection();
        SetOSVersionFlags("9.1");
        controller.selectRenderingAPI();
        ASSERT_EQ(KolviSelectedRenderingAPI(), kKolviRenderingAPIOpenGLES3);
        uikit::Screen::ResetForTests();
        uikit::Screen::SetMain({kWidth, kHeight}, 1.0);
        KolviRenderingView::InitializeForAPI(kKolviRenderingAPIOpenGLES3);
        DisplayManager::DestroyForTests();
        main = DisplayManager::Instance().mainDisplay();
        const uikit::Rect bounds{{}, {kWidth, kHeight}};
        mainView = std::make_shared<KolviRenderingView>(bounds);
        main->createWithWindow(std::make_shared<uikit::Window>(bounds), mainView);
        main->initRendering();
        InitRenderingGLES();
    }

    void TearDown() override
    {
        DisplayManager::DestroyForTests();
        uikit::Screen::ResetForTests();
        ResetRenderingSelection();
        ResetShellState();
        EAGLTestEnvironment::TearDown();
    }

    KolviDisplaySurfaceGLES& mainSurface() const { return *main->surfaceGLES(); }

    // The framebuffer the engine renders the surface's frame into.
    static uint32_t renderFramebuffer(const KolviDisplaySurfaceGLES& surface)
    {
        if (surface.msaaFramebuffer)
            return surface.msaaFramebuffer;
        return surface.targetFramebuffer ? surface.targetFramebuffer : surface.systemFramebuffer;
    }

    const ShellEngineEntries engineEntries = EntriesAllowingOpenGLES3();
    ScopedShellEngineEntries engine{engineEntries};
    KolviAppController controller;
    DisplayConnection* main = nullptr;
    std::shared_ptr<KolviRenderingView> mainView;
};

// Every OpenGL ES object name of a surface, to see which pieces a rebuild replaced.
struct SurfaceNames
{
    std::array<uint32_t, 2> system;
    std::array<uint32_t, 4> targets;
    uint32_t depth;

    static SurfaceNames Of(const KolviDisplaySurfaceGLES& surface)
    {
        return {{surface.systemFramebuffer, surface.systemColorRenderbuffer},
                {surface.targetFramebuffer, surface.targetColorRT, surface.msaaFramebuffer,
                 surface.msaaColorRenderbuffer},
                surface.depthRenderbuffer};
    }
    bool operator==(const SurfaceNames&) const = default;
};
