/*
 * Plays the device shell for tests: one process-wide object holds the settings a test chooses and
 * a log of the calls made. Most of the free functions at the end add their record first and then
 * answer from the matching setting, so the log keeps the order of the calls. The methods here
 * guard log, settings and keyboard with m_Mutex; those ending in Locked leave the locking to their
 * caller, and the others must not be called with it held. As the object outlives each test, Reset
 * is what separates one test from the next.
 */
#include "Testing/FakeShell/FakeShell.h"

#include <algorithm>
#include <utility>

#include "Host/EAGL/EAGLContext.h"

namespace
{
constexpr int32_t kDefaultDisplayCount = 1;
constexpr float kDefaultDeviceDpi = 326.0f;
constexpr int32_t kPortraitOrientation = 1;

void RecordNamed(const char* name)
{
    FakeShell::Get().Record(FakeShellCall{name});
}
} // namespace

FakeShell& FakeShell::Get()
{
    static FakeShell shell;
    return shell;
}

FakeShell::FakeShell()
{
    // No lock is needed here: until the constructor returns, the static in Get is not available to
    // another thread.
    ResetLocked();
}

// Call with m_Mutex held. This is the single list of defaults, used by both construction and
// Reset, so a new setting needs a line here or its value leaks into the next test.
void FakeShell::ResetLocked()
{
    m_Calls.clear();
    m_DisplayCount = kDefaultDisplayCount;
    m_DisplayAvailable = true;
    m_SelectedRenderingAPI = kKolviRenderingAPIOpenGLES3;
    m_DeviceDpi = kDefaultDeviceDpi;
    m_CurrentOrientation = kPortraitOrientation;
    m_QuitHandler = nullptr;
    m_DebugBreakHandler = nullptr;
    m_SelectionContext = nullptr;
    m_MainContext = nullptr;
    m_HasDisplayRenderingSize = false;
    m_DisplayRenderingWidth = 0;
    m_DisplayRenderingHeight = 0;
    m_MainRenderColorBuffer = nullptr;
    m_MainRenderDepthBuffer = nullptr;
    m_MetalDevice = nullptr;
    m_MetalCommandQueue = nullptr;
    m_MetalBundle = nullptr;
    m_OS81OrLater = true;
    m_Keyboard = FakeShellKeyboard();
}

void FakeShell::RequestKeyboard(const FakeShellKeyboard& request)
{
    std::lock_guard lock(m_Mutex);
    // A new request replaces the one up, which closes first; the new one is ready, not yet shown.
    // The input-hidden setting outlives the requests, as the shell's does.
    const bool inputHidden = m_Keyboard.inputHidden;
    // Copies the whole request, so whatever is not overwritten below, such as shown, done and
    // canceled, starts as the caller filled it in.
    m_Keyboard = request;
    m_Keyboard.inputHidden = inputHidden;
    m_Keyboard.requested = true;
    m_Keyboard.text = request.initialText;
    m_Keyboard.active = true;
}

void FakeShell::SetKeyboardShown(bool shown)
{
    std::lock_guard lock(m_Mutex);
    // Without a request there is no keyboard to show or hide, and the call changes nothing.
    if (!m_Keyboard.requested)
        return;
    if (shown)
    {
        m_Keyboard.shown = m_Keyboard.active = true;
        return;
    }
    EndKeyboardLocked();
}

// Call with m_Mutex held. The text and the requested flag stay, so what was typed survives the end
// of editing, while an unfinished composition is dropped.
void FakeShell::EndKeyboardLocked()
{
    // The editing is done, and the system keyboard leaves at once here.
    m_Keyboard.shown = m_Keyboard.active = false;
    m_Keyboard.done = true;
    m_Keyboard.composition.clear();
}

bool FakeShell::TypeOnKeyboard(std::string_view text)
{
    std::lock_guard lock(m_Mutex);
    if (!m_Keyboard.shown)
        return false;
    // Replaces the whole text and does not append: typing "ab" and then "c" leaves "c". Committed
    // text also ends any composition in progress.
    m_Keyboard.text = text;
    m_Keyboard.composition.clear();
    return true;
}

bool FakeShell::ComposeOnKeyboard(std::string_view composition)
{
    std::lock_guard lock(m_Mutex);
    if (!m_Keyboard.shown)
        return false;
    m_Keyboard.composition = composition;
    return true;
}

// On false the caller's string is left untouched. An empty composition counts as none, even while
// the keyboard is shown.
bool FakeShell::ReadKeyboardComposition(std::string& composition) const
{
    std::lock_guard lock(m_Mutex);
    if (!m_Keyboard.shown || m_Keyboard.composition.empty())
        return false;
    composition = m_Keyboard.composition;
    return true;
}

bool FakeShell::PressKeyboardDone()
{
    std::lock_guard lock(m_Mutex);
    if (!m_Keyboard.shown)
        return false;
    EndKeyboardLocked();
    return true;
}

bool FakeShell::PressKeyboardCancel()
{
    std::lock_guard lock(m_Mutex);
    if (!m_Keyboard.shown)
        return false;
    // A cancelled keyboard ends up both canceled and done, as EndKeyboardLocked sets done too.
    // Only canceled tells this ending from PressKeyboardDone.
    m_Keyboard.canceled = true;
    EndKeyboardLocked();
    return true;
}

void FakeShell::Reset()
{
    // A context of the shell must not stay current once the shell lets go of it.
    const std::shared_ptr<EAGLContext> current = EAGLContext::CurrentContext();
    // FindContext takes m_Mutex itself, so this check has to come before the lock below. A current
    // context that is not the shell's own stays current.
    if (current && FindContext(current.get()))
        EAGLContext::SetCurrentContext(nullptr);
    std::lock_guard lock(m_Mutex);
    ResetLocked();
}

// Leaves either both contexts or neither. The old pair is dropped first, whatever the outcome.
bool FakeShell::ProvideGLESContexts(int32_t api)
{
    std::lock_guard lock(m_Mutex);
    m_SelectionContext = nullptr;
    m_MainContext = nullptr;
    // Zero asks for no contexts and succeeds, with both left null; any other value that is not one
    // of the two supported versions fails.
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return api == 0;
    m_SelectionContext = EAGLContext::Create(EAGLRenderingAPI(api));
    // The main context joins the sharegroup of the selection context, so the two can use the same
    // GL objects, such as textures and buffers.
    if (m_SelectionContext)
        m_MainContext = EAGLContext::Create(EAGLRenderingAPI(api), m_SelectionContext->GetSharegroup());
    if (!m_MainContext)
        m_SelectionContext = nullptr;
    return m_MainContext != nullptr;
}

// Turns a raw pointer from the C interface back into shared ownership, or null if the context is
// not one of the shell's two. A null argument matches nothing, because empty slots are skipped.
std::shared_ptr<EAGLContext> FakeShell::FindContext(const EAGLContext* context) const
{
    std::lock_guard lock(m_Mutex);
    for (const std::shared_ptr<EAGLContext>& own : {m_SelectionContext, m_MainContext})
        if (own && own.get() == context)
            return own;
    return nullptr;
}

void FakeShell::SetDisplayRenderingSize(bool available, int32_t width, int32_t height)
{
    std::lock_guard lock(m_Mutex);
    m_HasDisplayRenderingSize = available;
    m_DisplayRenderingWidth = width;
    m_DisplayRenderingHeight = height;
}

// Either pointer may be null if the caller wants only the other value. On false neither is
// written.
bool FakeShell::GetDisplayRenderingSize(int32_t* width, int32_t* height) const
{
    std::lock_guard lock(m_Mutex);
    if (!m_HasDisplayRenderingSize)
        return false;
    if (width)
        *width = m_DisplayRenderingWidth;
    if (height)
        *height = m_DisplayRenderingHeight;
    return true;
}

void FakeShell::SetMainRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    std::lock_guard lock(m_Mutex);
    m_MainRenderColorBuffer = color;
    m_MainRenderDepthBuffer = depth;
}

void FakeShell::SetMetal(std::shared_ptr<mtl::Device> device, std::shared_ptr<mtl::CommandQueue> queue,
                         std::shared_ptr<mtl::Bundle> bundle)
{
    std::lock_guard lock(m_Mutex);
    m_MetalDevice = std::move(device);
    m_MetalCommandQueue = std::move(queue);
    m_MetalBundle = std::move(bundle);
}

// Returns a copy made under the lock, so a test can walk through it while other threads go on
// recording.
std::vector<FakeShellCall> FakeShell::GetCalls() const
{
    std::lock_guard lock(m_Mutex);
    return m_Calls;
}

std::vector<std::string> FakeShell::GetCallNames() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> names;
    names.reserve(m_Calls.size());
    for (const FakeShellCall& call : m_Calls)
        names.push_back(call.name);
    return names;
}

size_t FakeShell::CountCalls(std::string_view name) const
{
    std::lock_guard lock(m_Mutex);
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(),
                                [name](const FakeShellCall& call) { return call.name == name; }));
}

FakeShellCall FakeShell::GetLastCall(std::string_view name) const
{
    std::lock_guard lock(m_Mutex);
    // Searches from the newest record backwards. If the name was never recorded the result is a
    // default-made call, so use CountCalls to tell a missing call from an empty one.
    const auto found = std::find_if(m_Calls.rbegin(), m_Calls.rend(),
                                    [name](const FakeShellCall& call) { return call.name == name; });
    return found == m_Calls.rend() ? FakeShellCall{} : *found;
}

void FakeShell::ClearCalls()
{
    std::lock_guard lock(m_Mutex);
    m_Calls.clear();
}

void FakeShell::Record(FakeShellCall call)
{
    std::lock_guard lock(m_Mutex);
    m_Calls.push_back(std::move(call));
}

extern "C" {
void ShellGfxInited()
{
    RecordNamed("ShellGfxInited");
}

void ShellPresent(const KolviFrameStats* stats)
{
    FakeShellCall call{"ShellPresent"};
    // The figures are copied into the record, which thus does not depend on the caller's pointer
    // later. With null the record keeps its default stats.
    if (stats)
        call.stats = *stats;
    FakeShell::Get().Record(std::move(call));
}

void ShellQuit()
{
    RecordNamed("ShellQuit");
    // Runs after the call is logged, so the handler already finds "ShellQuit" there. It is a local
    // copy, so the handler can replace itself or reset the shell while running. With no handler
    // set the call is only recorded.
    if (const std::function<void()> handler = FakeShell::Get().GetQuitHandler())
        handler();
}

void ShellDebugBreak()
{
    RecordNamed("ShellDebugBreak");
    if (const std::function<void()> handler = FakeShell::Get().GetDebugBreakHandler())
        handler();
}

void ShellStartSensors()
{
    RecordNamed("ShellStartSensors");
}

void ShellReadMotion()
{
    RecordNamed("ShellReadMotion");
}

void ShellPollGameControllers()
{
    RecordNamed("ShellPollGameControllers");
}

int32_t ShellDisplayCount()
{
    RecordNamed("ShellDisplayCount");
    return FakeShell::Get().GetDisplayCount();
}

bool ShellDisplayAvailable(void* screen)
{
    // The screen is kept in the record only; the answer is the same for every screen.
    FakeShell::Get().Record(FakeShellCall{"ShellDisplayAvailable", {}, screen});
    return FakeShell::Get().GetDisplayAvailable();
}

void ShellStartFrameRendering()
{
    RecordNamed("ShellStartFrameRendering");
}

void ShellInitMainDisplayRendering()
{
    RecordNamed("ShellInitMainDisplayRendering");
}

void ShellAttemptAutorotation()
{
    RecordNamed("ShellAttemptAutorotation");
}

float ShellDeviceDpi()
{
    RecordNamed("ShellDeviceDpi");
    return FakeShell::Get().GetDeviceDpi();
}

// Hands out a bare pointer without ownership. It stays valid only as long as the shell or someone
// else holds the context, so do not keep it across Reset or ProvideGLESContexts.
EAGLContext* ShellEAGLContext()
{
    RecordNamed("ShellEAGLContext");
    return FakeShell::Get().GetSelectionContext().get();
}

EAGLContext* ShellMainContextGLES()
{
    RecordNamed("ShellMainContextGLES");
    return FakeShell::Get().GetMainContext().get();
}

// Gives the same context as ShellMainContextGLES, but under its own name in the log.
EAGLContext* ShellRenderContextGLES()
{
    RecordNamed("ShellRenderContextGLES");
    return FakeShell::Get().GetMainContext().get();
}

void SetCurrentEAGLContext(EAGLContext* context)
{
    FakeShell& shell = FakeShell::Get();
    // Recorded before the context is checked, so the log also shows requests for foreign contexts,
    // which leave the current one unchanged.
    shell.Record(FakeShellCall{"SetCurrentEAGLContext", {}, nullptr, context});
    // Only the shell's own contexts (or none) can be made current.
    if (!context)
        EAGLContext::SetCurrentContext(nullptr);
    else if (const std::shared_ptr<EAGLContext> own = shell.FindContext(context))
        EAGLContext::SetCurrentContext(own);
}

EAGLContext* CurrentEAGLContext()
{
    RecordNamed("CurrentEAGLContext");
    return EAGLContext::CurrentContext().get();
}

bool ShellDisplayRenderingSize(void* screen, int32_t* width, int32_t* height)
{
    FakeShell::Get().Record(FakeShellCall{"ShellDisplayRenderingSize", {}, screen});
    return FakeShell::Get().GetDisplayRenderingSize(width, height);
}

RenderSurfaceBase* ShellMainRenderColorBuffer()
{
    RecordNamed("ShellMainRenderColorBuffer");
    return FakeShell::Get().GetMainRenderColorBuffer();
}

RenderSurfaceBase* ShellMainRenderDepthBuffer()
{
    RecordNamed("ShellMainRenderDepthBuffer");
    return FakeShell::Get().GetMainRenderDepthBuffer();
}

int32_t KolviSelectedRenderingAPI()
{
    RecordNamed("KolviSelectedRenderingAPI");
    return FakeShell::Get().GetSelectedRenderingAPI();
}

int32_t KolviCurrentOrientation()
{
    RecordNamed("KolviCurrentOrientation");
    return FakeShell::Get().GetCurrentOrientation();
}
}

std::shared_ptr<mtl::Device> ShellMetalDevice()
{
    RecordNamed("ShellMetalDevice");
    return FakeShell::Get().GetMetalDevice();
}

// Unlike ShellMetalDevice, this leaves no record, and neither do ShellMetalBundle and
// ShellIsOS81OrLater, so CountCalls gives 0 for them however often they are called.
std::shared_ptr<mtl::CommandQueue> ShellMetalCommandQueue()
{
    return FakeShell::Get().GetMetalCommandQueue();
}

std::shared_ptr<mtl::Bundle> ShellMetalBundle()
{
    return FakeShell::Get().GetMetalBundle();
}

bool ShellIsOS81OrLater()
{
    return FakeShell::Get().GetOS81OrLater();
}

// Shares its setting with ShellMainRenderColorBuffer: one SetMainRenderBuffers call serves both,
// and only the recorded name shows which was asked. The depth pair works the same way.
RenderSurfaceBase* ShellMainDisplayColorSurface()
{
    RecordNamed("ShellMainDisplayColorSurface");
    return FakeShell::Get().GetMainRenderColorBuffer();
}

RenderSurfaceBase* ShellMainDisplayDepthSurface()
{
    RecordNamed("ShellMainDisplayDepthSurface");
    return FakeShell::Get().GetMainRenderDepthBuffer();
}

void ShellPresentDrawable()
{
    RecordNamed("ShellPresentDrawable");
}
