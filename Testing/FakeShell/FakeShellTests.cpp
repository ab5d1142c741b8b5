/*
 * Drives the recording shell the way the engine does, through the shell functions, and checks the
 * answers and the recording through FakeShell::Get(). The shell is one object for the whole
 * process, so each test starts from a Reset and leaves one behind. Queries such as
 * ShellDisplayCount are recorded too, which is why the order of checks matters wherever calls are
 * counted or listed. The keyboard tests alternate between the engine's side (shell functions) and
 * the person's side (typing, composing, Done, Cancel).
 */
#include "Testing/FakeShell/FakeShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/EAGL/EAGLContext.h"
#include "Host/Metal/Metal.h"
#include "Host/UIKit/PlatformString.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
class FakeShellTests : public ::testing::Test
{
protected:
    // Resetting on both sides shields a test from state left by an earlier one, and drops handlers
    // that capture a finished test's locals.
    void SetUp() override { FakeShell::Get().Reset(); }
    void TearDown() override { FakeShell::Get().Reset(); }
};

TEST_F(FakeShellTests, RecordsCallsInOrderWithThePresentsStatistics)
{
    KolviFrameStats stats{};
    stats.drawCalls = 7;
    stats.fixedStepCount = 2;
    stats.screenWidth = 640;
    // Only the address matters: the shell records the pointer, and the test compares it.
    int screen = 0;

    ShellGfxInited();
    ShellStartFrameRendering();
    ShellPresent(&stats);
    EXPECT_TRUE(ShellDisplayAvailable(&screen));

    const std::vector<std::string> expected{"ShellGfxInited", "ShellStartFrameRendering", "ShellPresent",
                                            "ShellDisplayAvailable"};
    EXPECT_EQ(expected, FakeShell::Get().GetCallNames());
    const FakeShellCall present = FakeShell::Get().GetLastCall("ShellPresent");
    EXPECT_EQ(7u, present.stats.drawCalls);
    EXPECT_EQ(2, present.stats.fixedStepCount);
    EXPECT_EQ(640, present.stats.screenWidth);
    EXPECT_EQ(&screen, FakeShell::Get().GetLastCall("ShellDisplayAvailable").screen);
    // ShellQuit was not called here, so the lookup gives the empty record instead of failing.
    EXPECT_TRUE(FakeShell::Get().GetLastCall("ShellQuit").name.empty());
}

TEST_F(FakeShellTests, AnswersDefaultsUntilSetAndResetRestoresThem)
{
    EXPECT_EQ(1, ShellDisplayCount());
    EXPECT_EQ(kKolviRenderingAPIOpenGLES3, KolviSelectedRenderingAPI());
    EXPECT_FLOAT_EQ(326.0f, ShellDeviceDpi());
    EXPECT_EQ(1, KolviCurrentOrientation());

    FakeShell& shell = FakeShell::Get();
    shell.SetDisplayCount(2);
    shell.SetDisplayAvailable(false);
    shell.SetSelectedRenderingAPI(kKolviRenderingAPIOpenGLES2);
    shell.SetDeviceDpi(163.0f);
    shell.SetCurrentOrientation(3);
    EXPECT_EQ(2, ShellDisplayCount());
    EXPECT_FALSE(ShellDisplayAvailable(nullptr));
    EXPECT_EQ(kKolviRenderingAPIOpenGLES2, KolviSelectedRenderingAPI());
    EXPECT_FLOAT_EQ(163.0f, ShellDeviceDpi());
    EXPECT_EQ(3, KolviCurrentOrientation());
    // One call came from the defaults check above and one from after the setters; Reset in SetUp
    // cleared anything earlier.
    EXPECT_EQ(2u, shell.CountCalls("ShellDisplayCount"));

    shell.Reset();
    // Has to come before the next query, which would itself add a call to the list.
    EXPECT_TRUE(shell.GetCalls().empty());
    EXPECT_EQ(1, ShellDisplayCount());
    EXPECT_TRUE(ShellDisplayAvailable(nullptr));
}

TEST_F(FakeShellTests, QuitAndDebugBreakRecordAndCallTheHandlersInsteadOfEndingTheProcess)
{
    // No handler is set yet, so these two calls are only recorded.
    ShellQuit();
    ShellDebugBreak();
    EXPECT_EQ(1u, FakeShell::Get().CountCalls("ShellQuit"));

    int quits = 0;
    int breaks = 0;
    FakeShell::Get().SetQuitHandler([&] {
        ++quits;
        // The handler may call back into the shell: it runs outside the lock.
        ShellStartSensors();
    });
    FakeShell::Get().SetDebugBreakHandler([&] { ++breaks; });
    ShellQuit();
    ShellDebugBreak();
    EXPECT_EQ(1, quits);
    EXPECT_EQ(1, breaks);
    // ShellQuit is recorded before its handler runs, so the handler's ShellStartSensors lands
    // after the second ShellQuit and before the second ShellDebugBreak.
    const std::vector<std::string> expected{"ShellQuit", "ShellDebugBreak", "ShellQuit", "ShellStartSensors",
                                            "ShellDebugBreak"};
    EXPECT_EQ(expected, FakeShell::Get().GetCallNames());
}

TEST_F(FakeShellTests, GivesNoContextsUntilATestAsksThenRealOnesInOneSharegroup)
{
    EXPECT_EQ(ShellEAGLContext(), nullptr);
    EXPECT_EQ(ShellMainContextGLES(), nullptr);

    FakeShell& shell = FakeShell::Get();
    // An assertion that stops the test, because the lines below dereference the contexts.
    ASSERT_TRUE(shell.ProvideGLESContexts(kEAGLRenderingAPIOpenGLES3));
    EAGLContext* selection = ShellEAGLContext();
    EAGLContext* main = ShellMainContextGLES();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_NE(selection, main);
    EXPECT_EQ(ShellRenderContextGLES(), main);
    // Two distinct contexts sharing one sharegroup can use each other's GL objects, such as
    // textures and buffers.
    EXPECT_EQ(selection->GetSharegroup(), main->GetSharegroup());
    EXPECT_EQ(main->GetAPI(), kEAGLRenderingAPIOpenGLES3);

    SetCurrentEAGLContext(main);
    EXPECT_EQ(CurrentEAGLContext(), main);
    EXPECT_EQ(shell.GetLastCall("SetCurrentEAGLContext").context, main);
    // A context that is not the shell's is not made current.
    SetCurrentEAGLContext(reinterpret_cast<EAGLContext*>(&shell));
    EXPECT_EQ(CurrentEAGLContext(), main);
    // Letting go of the contexts leaves none current.
    shell.Reset();
    EXPECT_EQ(CurrentEAGLContext(), nullptr);
    EXPECT_EQ(ShellMainContextGLES(), nullptr);
    // 7 is not among the levels the shell can provide (2 or 3), so the request is refused.
    EXPECT_FALSE(shell.ProvideGLESContexts(7));
}

TEST_F(FakeShellTests, AnswersDisplayRenderingSizesAndTheMainRenderSurfacesAsSet)
{
    int screen = 0;
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_FALSE(ShellDisplayRenderingSize(&screen, &width, &height));
    // A refused query leaves the outputs alone, so the -1 set above survives.
    EXPECT_EQ(width, -1);
    FakeShell::Get().SetDisplayRenderingSize(true, 1136, 640);
    EXPECT_TRUE(ShellDisplayRenderingSize(&screen, &width, &height));
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);
    EXPECT_EQ(FakeShell::Get().GetLastCall("ShellDisplayRenderingSize").screen, &screen);

    EXPECT_EQ(ShellMainRenderColorBuffer(), nullptr);
    RenderSurfaceBase color;
    RenderSurfaceBase depth;
    // The shell keeps plain pointers to these locals, and the Reset in TearDown makes it forget
    // them.
    FakeShell::Get().SetMainRenderBuffers(&color, &depth);
    EXPECT_EQ(ShellMainRenderColorBuffer(), &color);
    EXPECT_EQ(ShellMainRenderDepthBuffer(), &depth);
    // The main display's surfaces are the same pair as the main render buffers, so one setter
    // answers both queries.
    EXPECT_EQ(ShellMainDisplayColorSurface(), &color);
    EXPECT_EQ(ShellMainDisplayDepthSurface(), &depth);
    ShellPresentDrawable();
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellPresentDrawable"), 1u);
}
} // namespace

// Runs outside the fixture, so it calls Reset itself at the start and at the end, where the shell
// also lets go of the device.
TEST(FakeShellMetal, AnswersTheMetalObjectsATestGaveAndRecordsTheDeviceQuery)
{
    FakeShell& shell = FakeShell::Get();
    shell.Reset();
    EXPECT_EQ(ShellMetalDevice(), nullptr);
    EXPECT_EQ(ShellMetalCommandQueue(), nullptr);
    EXPECT_TRUE(ShellIsOS81OrLater());
    const auto device = std::make_shared<mtl::Device>();
    shell.SetMetal(device, nullptr, nullptr);
    shell.SetOS81OrLater(false);
    EXPECT_EQ(ShellMetalDevice(), device);
    EXPECT_FALSE(ShellIsOS81OrLater());
    // Counts the query that answered null as well as the one that returned the device.
    EXPECT_EQ(shell.CountCalls("ShellMetalDevice"), 2u);
    shell.Reset();
}


namespace
{
// Turns the shell's answer into a comparable string: "null" for no answer, which keeps it distinct
// from an empty text, and "malformed" when the conversion to UTF-8 fails.
std::string KeyboardText()
{
    const uikit::String* text = ShellKeyboardGetText();
    return text ? text->UTF8().value_or("malformed") : "null";
}
std::string KeyboardComposition()
{
    const uikit::String* composition = ShellKeyboardGetComposition();
    return composition ? composition->UTF8().value_or("malformed") : "null";
}

// Follows one request from before it exists to the engine overwriting the text, checking at each
// stage which side may act.
TEST_F(FakeShellTests, TheKeyboardTakesARequestShowsItAndReportsWhatIsTypedAndComposed)
{
    EXPECT_EQ(KeyboardText(), "null") << "nothing before the first request";
    EXPECT_FALSE(ShellKeyboardIsActive());
    EXPECT_FALSE(FakeShell::Get().TypeOnKeyboard("early")) << "nobody types on a keyboard that is not up";
    ShellKeyboardShow();
    EXPECT_FALSE(FakeShell::Get().GetKeyboard().shown) << "no request, nothing to show";

    // Set before the request on purpose, to show that a new request replaces the other fields but
    // keeps this one.
    ShellKeyboardSetInputHidden(true);
    ShellKeyboardSetParams(4, true, false, true, 1, "12", "Amount");
    const FakeShellKeyboard request = FakeShell::Get().GetKeyboard();
    EXPECT_EQ(request.keyboardType, 4);
    EXPECT_TRUE(request.autocorrection);
    EXPECT_TRUE(request.secure);
    EXPECT_TRUE(request.alert);
    EXPECT_FALSE(request.multiline);
    EXPECT_EQ(request.placeholder, "Amount");
    EXPECT_TRUE(request.inputHidden) << "the setting outlives the requests";
    EXPECT_FALSE(request.shown) << "a request is shown only when asked";
    EXPECT_FALSE(FakeShell::Get().ComposeOnKeyboard("x"));
    // The request's text is readable at once, before the keyboard is shown.
    EXPECT_EQ(KeyboardText(), "12");

    ShellKeyboardShow();
    EXPECT_TRUE(ShellKeyboardIsActive());
    EXPECT_EQ(KeyboardComposition(), "null");
    // Multi-byte UTF-8, so the conversion through uikit::String is exercised beyond ASCII.
    ASSERT_TRUE(FakeShell::Get().ComposeOnKeyboard("\xE4\xB8\xAD"));
    EXPECT_EQ(KeyboardComposition(), "\xE4\xB8\xAD");
    EXPECT_EQ(KeyboardText(), "12") << "a composition is not part of the text";
    // Typing replaces the whole text instead of appending, so the existing "12" is passed again.
    ASSERT_TRUE(FakeShell::Get().TypeOnKeyboard("12\xE4\xB8\xAD"));
    EXPECT_EQ(KeyboardText(), "12\xE4\xB8\xAD");
    EXPECT_EQ(KeyboardComposition(), "null") << "typing commits the composition";

    ShellKeyboardSetText("7");
    EXPECT_EQ(KeyboardText(), "7") << "the engine may set the text back";
    EXPECT_FALSE(ShellKeyboardIsDone());
    // The first ShellKeyboardShow is listed although it showed nothing. The getters and the
    // person's actions leave no record, so polling does not clutter the list.
    EXPECT_EQ(FakeShell::Get().GetCallNames(),
              (std::vector<std::string>{"ShellKeyboardShow", "ShellKeyboardSetInputHidden", "ShellKeyboardSetParams",
                                        "ShellKeyboardShow", "ShellKeyboardSetText"}));
}

// Covers the three ways editing ends. Done, Cancel and the engine's hide all report done; only
// Cancel also reports canceled and swaps the text back.
TEST_F(FakeShellTests, DoneKeepsTheTypedTextCancelGivesTheRequestsTextBackAndAHideEndsTheEditing)
{
    EXPECT_FALSE(FakeShell::Get().PressKeyboardDone());
    ShellKeyboardSetParams(0, false, true, false, 0, "start", "");
    ShellKeyboardShow();
    ASSERT_TRUE(FakeShell::Get().TypeOnKeyboard("typed"));
    ASSERT_TRUE(FakeShell::Get().PressKeyboardDone());
    EXPECT_TRUE(ShellKeyboardIsDone());
    EXPECT_FALSE(ShellKeyboardWasCanceled());
    EXPECT_FALSE(ShellKeyboardIsActive());
    EXPECT_EQ(KeyboardText(), "typed");
    EXPECT_FALSE(FakeShell::Get().TypeOnKeyboard("late")) << "the keyboard is down";

    ShellKeyboardSetParams(0, false, false, false, 0, "start", "");
    EXPECT_FALSE(ShellKeyboardIsDone()) << "a new request starts afresh";
    ShellKeyboardShow();
    ASSERT_TRUE(FakeShell::Get().TypeOnKeyboard("changed"));
    // Leaves a composition pending, so the cancel below must drop it along with the typed
    // "changed".
    ASSERT_TRUE(FakeShell::Get().ComposeOnKeyboard("ab"));
    ASSERT_TRUE(FakeShell::Get().PressKeyboardCancel());
    EXPECT_TRUE(ShellKeyboardIsDone());
    EXPECT_TRUE(ShellKeyboardWasCanceled());
    EXPECT_EQ(KeyboardText(), "start");
    EXPECT_EQ(KeyboardComposition(), "null");

    ShellKeyboardSetParams(0, false, false, false, 0, "", "");
    ShellKeyboardShow();
    ShellKeyboardHide();
    EXPECT_TRUE(ShellKeyboardIsDone()) << "the engine's hide ends the editing too";
    EXPECT_FALSE(ShellKeyboardIsActive());

    // Reset goes further than a new request: it forgets the request itself, so the text is null
    // again, and clears the input-hidden setting.
    FakeShell::Get().Reset();
    EXPECT_EQ(KeyboardText(), "null");
    EXPECT_FALSE(FakeShell::Get().GetKeyboard().inputHidden);
}
} // namespace
