/*
 * Keeps one pointer to the table in use, which starts at the engine's own entries and is moved by
 * scoped replacements.
 */
#include "Classes/ShellEngineEntries.h"

#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/Notifications.h"
#include "Runtime/Player/iOS/PlatformQueries.h"

namespace
{
// Filled by position, so the order must match the struct's fields; many share a signature, and two
// swapped entries would still compile.
constexpr ShellEngineEntries kEngineEntries = {
    &AppInitNoGraphics,  &AppGetRenderingAPIs, &AppInitGraphics,         &AppLoadFirstScene, &AppSetPlayerFocus,
    &AppDeliverUIEvents, &AppInputProcess,     &AppStartFrameRendering,  &AppPlayerLoop,     &AppEndFrameRendering,
    &AppWillPause,       &AppWillResume,       &AppPause,                &AppIsPaused,       &AppCleanup,
    &AppBackgroundBehavior, &AppTargetFrameRate,
    &AppReceivedLocalNotification, &AppReceivedRemoteNotification, &AppRegisteredForRemoteNotifications,
    &AppFailedToRegisterForRemoteNotifications,
};

const ShellEngineEntries* g_Entries = &kEngineEntries;
} // namespace

const ShellEngineEntries& EngineEntries()
{
    return kEngineEntries;
}

const ShellEngineEntries& Engine()
{
    return *g_Entries;
}

ScopedShellEngineEntries::ScopedShellEngineEntries(const ShellEngineEntries& entries)
    : m_Entries(entries), m_Previous(g_Entries)
{
    // Points at the member copy, so the caller's table may be a temporary, but a reference from
    // `Engine()` must not outlive this scope.
    g_Entries = &m_Entries;
}

ScopedShellEngineEntries::~ScopedShellEngineEntries()
{
    g_Entries = m_Previous;
}
