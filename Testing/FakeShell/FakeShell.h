#pragma once
// The recording shell: defines every shell function the engine calls (ShellFunctions.h) and
// records each call in order with its arguments, answering the shell's queries from settable
// values. A program links it in place of the application shell; tests read the recording and
// set the answers through `FakeShell::Get()`. ShellQuit and ShellDebugBreak only record and call
// the handler a test set, so they never end the test process. Recording takes a lock, so a
// worker thread may call a shell function while the test reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Player/iOS/ShellFunctions.h"

class EAGLContext;

struct FakeShellCall
{
    std::string name;
    // The present's statistics (ShellPresent only; zero elsewhere).
    KolviFrameStats stats{};
    // The screen asked about (ShellDisplayAvailable and ShellDisplayRenderingSize only).
    const void* screen = nullptr;
    // The context made current (SetCurrentEAGLContext only).
    const void* context = nullptr;
};

// The recording shell's on-screen keyboard, as a person would see it: the engine's last request,
// whether it is up, what was typed into it and how it was closed. Texts are UTF-8.
struct FakeShellKeyboard
{
    bool requested = false;
    int32_t keyboardType = 0;
    bool autocorrection = false, multiline = false, secure = false, alert = false;
    std::string placeholder;
    // The text of the request, which a cancel gives back.
    std::string initialText;
    std::string text;
    // What the input method is composing, not yet part of the text.
    std::string composition;
    // Between a show and a hide.
    bool shown = false;
    bool active = false, done = false, canceled = false;
    bool inputHidden = false;
};

class FakeShell
{
public:
    static FakeShell& Get();

    // Forgets every call and handler and restores the default answers: one display, available,
    // OpenGL ES 3, 326 dots per inch, portrait orientation (1), no OpenGL ES contexts, no display
    // rendering size, no main render surfaces. Its contexts go (none stays current here).
    void Reset();

    std::vector<FakeShellCall> GetCalls() const;
    std::vector<std::string> GetCallNames() const;
    size_t CountCalls(std::string_view name) const;
    // The last call of that name, or an empty record (empty name) when there was none.
    FakeShellCall GetLastCall(std::string_view name) const;
    void ClearCalls();

    void SetDisplayCount(int32_t value) { Write(m_DisplayCount, value); }
    void SetDisplayAvailable(bool value) { Write(m_DisplayAvailable, value); }
    void SetSelectedRenderingAPI(int32_t value) { Write(m_SelectedRenderingAPI, value); }
    void SetDeviceDpi(float value) { Write(m_DeviceDpi, value); }
    void SetCurrentOrientation(int32_t value) { Write(m_CurrentOrientation, value); }
    // Asks for real OpenGL ES contexts of the API level (2 or 3; 0: none, the default): the
    // selection context (ShellEAGLContext) and the main display's context in its sharegroup
    // (ShellMainContextGLES, ShellRenderContextGLES), made on first use. False when the level
    // cannot be had.
    bool ProvideGLESContexts(int32_t api);
    std::shared_ptr<EAGLContext> GetSelectionContext() const { return Read(m_SelectionContext); }
    std::shared_ptr<EAGLContext> GetMainContext() const { return Read(m_MainContext); }
    // ShellDisplayRenderingSize's answer for every screen (false: no display).
    void SetDisplayRenderingSize(bool available, int32_t width, int32_t height);
    // The main render buffers, which are also the main display's Metal surfaces.
    void SetMainRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The Metal objects the shell answers with (none by default) and the system version flag
    // (8.1 or later by default).
    void SetMetal(std::shared_ptr<mtl::Device> device, std::shared_ptr<mtl::CommandQueue> queue,
                  std::shared_ptr<mtl::Bundle> bundle);
    void SetOS81OrLater(bool value) { Write(m_OS81OrLater, value); }
    // Called (outside the lock) by ShellQuit and ShellDebugBreak after they are recorded.
    void SetQuitHandler(std::function<void()> value) { Write(m_QuitHandler, std::move(value)); }
    void SetDebugBreakHandler(std::function<void()> value) { Write(m_DebugBreakHandler, std::move(value)); }

    // The keyboard as the engine left it.
    FakeShellKeyboard GetKeyboard() const { return Read(m_Keyboard); }
    // A person at the keyboard. Each acts only while the keyboard is shown and false otherwise.
    // Typing leaves the whole text as given (and ends a composition); composing sets the marked
    // text; Done closes it with its text, Cancel with the request's text.
    bool TypeOnKeyboard(std::string_view text);
    bool ComposeOnKeyboard(std::string_view composition);
    bool PressKeyboardDone();
    bool PressKeyboardCancel();

    // Used by the shell functions.
    void Record(FakeShellCall call);
    int32_t GetDisplayCount() const { return Read(m_DisplayCount); }
    bool GetDisplayAvailable() const { return Read(m_DisplayAvailable); }
    int32_t GetSelectedRenderingAPI() const { return Read(m_SelectedRenderingAPI); }
    float GetDeviceDpi() const { return Read(m_DeviceDpi); }
    int32_t GetCurrentOrientation() const { return Read(m_CurrentOrientation); }
    std::function<void()> GetQuitHandler() const { return Read(m_QuitHandler); }
    std::function<void()> GetDebugBreakHandler() const { return Read(m_DebugBreakHandler); }
    bool GetDisplayRenderingSize(int32_t* width, int32_t* height) const;
    RenderSurfaceBase* GetMainRenderColorBuffer() const { return Read(m_MainRenderColorBuffer); }
    RenderSurfaceBase* GetMainRenderDepthBuffer() const { return Read(m_MainRenderDepthBuffer); }
    std::shared_ptr<mtl::Device> GetMetalDevice() const { return Read(m_MetalDevice); }
    std::shared_ptr<mtl::CommandQueue> GetMetalCommandQueue() const { return Read(m_MetalCommandQueue); }
    std::shared_ptr<mtl::Bundle> GetMetalBundle() const { return Read(m_MetalBundle); }
    bool GetOS81OrLater() const { return Read(m_OS81OrLater); }
    // The keyboard's shell functions.
    void RequestKeyboard(const FakeShellKeyboard& request);
    void SetKeyboardShown(bool shown);
    void SetKeyboardText(std::string text) { Write(m_Keyboard.text, std::move(text)); }
    void SetKeyboardInputHidden(bool hidden) { Write(m_Keyboard.inputHidden, hidden); }
    // The composition while the keyboard is up, into `composition`; false (and nothing copied)
    // while nothing is composed, which the engine asks at every label refresh.
    bool ReadKeyboardComposition(std::string& composition) const;
    // The context of that name among the shell's own, or null.
    std::shared_ptr<EAGLContext> FindContext(const EAGLContext* context) const;

private:
    FakeShell();
    void ResetLocked();
    void EndKeyboardLocked();
    template <typename T>
    T Read(const T& member) const
    {
        std::lock_guard lock(m_Mutex);
        return member;
    }
    template <typename T>
    void Write(T& member, T value)
    {
        std::lock_guard lock(m_Mutex);
        member = std::move(value);
    }

    mutable std::mutex m_Mutex;
    std::vector<FakeShellCall> m_Calls;
    int32_t m_DisplayCount;
    bool m_DisplayAvailable;
    int32_t m_SelectedRenderingAPI;
    float m_DeviceDpi;
    int32_t m_CurrentOrientation;
    std::function<void()> m_QuitHandler;
    std::function<void()> m_DebugBreakHandler;
    std::shared_ptr<EAGLContext> m_SelectionContext;
    std::shared_ptr<EAGLContext> m_MainContext;
    bool m_HasDisplayRenderingSize;
    int32_t m_DisplayRenderingWidth;
    int32_t m_DisplayRenderingHeight;
    RenderSurfaceBase* m_MainRenderColorBuffer;
    RenderSurfaceBase* m_MainRenderDepthBuffer;
    std::shared_ptr<mtl::Device> m_MetalDevice;
    std::shared_ptr<mtl::CommandQueue> m_MetalCommandQueue;
    std::shared_ptr<mtl::Bundle> m_MetalBundle;
    bool m_OS81OrLater = true;
    FakeShellKeyboard m_Keyboard;
};

// The language tag ShellPreferredLanguage answers ("en" unless set; null for none).
void SetFakeShellPreferredLanguage(const char* tag);
