#include "ScriptAPI/Core/Display.h"

namespace KolviEngine {

KV_REFLECT(Display, "KolviEngine", "Display", kEngineAssembly)
{
    KV_F(m_NativeDisplay).Private();
    b.Static("displays", &Display::s_Displays);
    b.Static("_mainDisplay", &Display::s_MainDisplay);
    b.Static("onDisplaysUpdated", &Display::s_OnDisplaysUpdated);
    KV_M(RecreateDisplayList);
    KV_M(FireDisplaysUpdated);
}

sr::StaticRef<sr::Array<sr::Ref<Display>>> Display::s_Displays;
sr::StaticRef<Display> Display::s_MainDisplay;
sr::StaticRef<DisplaysUpdatedDelegate> Display::s_OnDisplaysUpdated;

namespace {
// The class set-up: one display over pointer 0, the main display.
void EnsureDefaultDisplay(sr::StaticRef<sr::Array<sr::Ref<Display>>>& displays, sr::StaticRef<Display>& main)
{
    if (displays)
        return;
    displays = sr::Array<sr::Ref<Display>>::New(1);
    (*displays)[0] = sr::New<Display>();
    main = (*displays)[0];
}
} // namespace

sr::Ref<sr::Array<sr::Ref<Display>>> Display::get_displays()
{
    EnsureDefaultDisplay(s_Displays, s_MainDisplay);
    return s_Displays;
}

sr::Ref<Display> Display::get_main()
{
    EnsureDefaultDisplay(s_Displays, s_MainDisplay);
    return s_MainDisplay;
}

void Display::add_onDisplaysUpdated(const sr::Ref<DisplaysUpdatedDelegate>& handler)
{
    s_OnDisplaysUpdated = DisplaysUpdatedDelegate::Combine(s_OnDisplaysUpdated, handler);
}

void Display::remove_onDisplaysUpdated(const sr::Ref<DisplaysUpdatedDelegate>& handler)
{
    s_OnDisplaysUpdated = DisplaysUpdatedDelegate::Remove(s_OnDisplaysUpdated, handler);
}

void Display::RecreateDisplayList(sr::Array<sr::IntPtr>* nativeDisplays)
{
    EnsureDefaultDisplay(s_Displays, s_MainDisplay);
    if (!nativeDisplays)
        sr::ThrowNullReference();
    sr::Ref<sr::Array<sr::Ref<Display>>> displays = sr::Array<sr::Ref<Display>>::New(nativeDisplays->Length());
    for (uintptr_t i = 0; i < nativeDisplays->Length(); ++i)
        (*displays)[i] = sr::New<Display>((*nativeDisplays)[i]);
    s_Displays = displays;
    if (displays->Length() == 0)
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    s_MainDisplay = (*displays)[0];
}

void Display::ResetDisplayList()
{
    s_Displays = nullptr;
    s_MainDisplay = nullptr;
    s_OnDisplaysUpdated = nullptr;
}

void Display::FireDisplaysUpdated()
{
    if (sr::Ref<DisplaysUpdatedDelegate> handlers = s_OnDisplaysUpdated)
        handlers->Invoke();
}

} // namespace KolviEngine
