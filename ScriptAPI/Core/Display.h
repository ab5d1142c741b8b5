#pragma once
// The displays the application renders to, the main display first, and the event that tells
// scripts the list changed. The engine rebuilds the list through "RecreateDisplayList" and fires
// the event through "FireDisplaysUpdated", both by name; main thread only.
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

using DisplaysUpdatedDelegate = sr::Func<void()>;

class Display : public sr::Object
{
    KV_CLASS(Display, sr::Object)
public:
    Display() = default;
    explicit Display(sr::IntPtr nativeDisplay) : m_NativeDisplay(nativeDisplay) {}

    // Until the engine's first rebuild: one display over pointer 0, which is the main display.
    static sr::Ref<sr::Array<sr::Ref<Display>>> get_displays();
    static sr::Ref<Display> get_main();

    static void add_onDisplaysUpdated(const sr::Ref<DisplaysUpdatedDelegate>& handler);
    static void remove_onDisplaysUpdated(const sr::Ref<DisplaysUpdatedDelegate>& handler);

    // One display per pointer, in order, then the main display is the first. An empty list
    // leaves no display and raises IndexOutOfRangeException, keeping the main display.
    static void RecreateDisplayList(sr::Array<sr::IntPtr>* nativeDisplays);
    // Runs the subscribers in the order they were added; none, nothing.
    static void FireDisplaysUpdated();
    // Back to the state before the first rebuild, without subscribers (tests).
    static void ResetDisplayList();

    sr::IntPtr m_NativeDisplay{};

private:
    static sr::StaticRef<sr::Array<sr::Ref<Display>>> s_Displays;
    static sr::StaticRef<Display> s_MainDisplay;
    static sr::StaticRef<DisplaysUpdatedDelegate> s_OnDisplaysUpdated;
};

} // namespace KolviEngine
