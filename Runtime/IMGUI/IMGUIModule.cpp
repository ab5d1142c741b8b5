/*
 * Owns the one OnGUI dispatcher and connects it to the engine both ways: calls made through IIMGUI
 * are forwarded to it, and two plain functions placed in the player loop's hooks feed it queued
 * events and repaints. Both functions use the module pointer unchecked, so they may run only
 * between initialisation and clean-up.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
class IMGUIModule final : public IIMGUI
{
public:
    bool RunOnGUI(int32_t display, IOnGUIBehaviour& behaviour, int32_t layout, int32_t skinMode) override
    {
        return dispatcher.RunOnGUI(display, behaviour, layout, skinMode);
    }
    void AddOnGUIBehaviour(IOnGUIBehaviour& behaviour) override { dispatcher.AddBehaviour(behaviour); }
    void RemoveOnGUIBehaviour(IOnGUIBehaviour& behaviour) override { dispatcher.RemoveBehaviour(behaviour); }

    OnGUIDispatcher dispatcher;
};

IMGUIModule* g_Module = nullptr;

void ProcessQueuedEventsHook() { g_Module->dispatcher.ProcessQueuedEvents(GetGUIEventManager()); }
void RepaintDisplayHook(int32_t display) { g_Module->dispatcher.RepaintDisplay(display); }
} // namespace

void InitializeIMGUIModule()
{
    // A second initialise keeps the module and the behaviours linked to it, and only installs the
    // pointers again.
    if (!g_Module)
        g_Module = NewWithLabel<IMGUIModule>(kMemDefault, __FILE__, __LINE__);
    SetIIMGUI(g_Module);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.IMGUIProcessEvents = &ProcessQueuedEventsHook;
    hooks.IMGUIRenderDisplay = &RepaintDisplayHook;
}

void CleanupIMGUIModule()
{
    // Hooks and interface are withdrawn before the delete, so neither can lead to a freed
    // dispatcher.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.IMGUIProcessEvents = nullptr;
    hooks.IMGUIRenderDisplay = nullptr;
    SetIIMGUI(nullptr);
    DeleteWithLabel(g_Module, kMemDefault);
    g_Module = nullptr;
}

OnGUIDispatcher& GetOnGUIDispatcher() { return g_Module->dispatcher; }

OnGUIDispatcher* FindOnGUIDispatcher() { return g_Module ? &g_Module->dispatcher : nullptr; }
