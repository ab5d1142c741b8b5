/*
 * Ties the navigation data that a scene names to the life of that scene. The class set-up creates
 * the navigation manager and registers static callbacks, which look the manager up on each call
 * and do nothing without one. A load finds the scene's settings, resolves their data and makes the
 * scene an owner of it; an unload withdraws that ownership.
 */
#include "Runtime/Navigation/NavMeshSettings.h"

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

namespace
{
// Load modes that add a scene to those already loaded.
constexpr int32_t kLoadAdditive = 1;
constexpr int32_t kLoadAdditiveWithoutLoadingScreen = 5;

// The first live navigation settings among a scene's loaded objects; null for none.
const NavMeshSettings* FindLoadedSettings(const AwakeFromLoadQueue& objects)
{
    // Relies on the typed reference giving null for an object that is gone or of another class, so
    // such items are passed over.
    for (int32_t bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
        for (const AwakeFromLoadQueue::Item& item : objects.GetBucket(bucket))
            if (const NavMeshSettings* settings = PPtr<NavMeshSettings>(item.instanceID).Dereference())
                return settings;
    return nullptr;
}
} // namespace

template <class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}
KV_IMPLEMENT_OBJECT_TRANSFER(NavMeshSettings)

NavMeshData* NavMeshSettings::ResolveNavMeshData() const
{
    return m_NavMeshData.IsNull() ? nullptr : m_NavMeshData.Dereference();
}

void NavMeshSettings::InitializeClass()
{
    CreateNavigationManager();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.afterSceneAwake.Register(&OnSceneLoaded);
    callbacks.markGarbageCollectorRoots.Register(&MarkLoadedNavMeshData);
}

void NavMeshSettings::CleanupClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.afterSceneAwake.Unregister(&OnSceneLoaded);
    callbacks.markGarbageCollectorRoots.Unregister(&MarkLoadedNavMeshData);
    // Comes last, so that no callback is still registered once the manager is gone.
    DestroyNavigationManager();
}

void NavMeshSettings::OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue* objects, int32_t loadMode)
{
    NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr)
        return;
    // An additive load uses the settings found here, since the manager slot may hold those of a
    // scene loaded earlier.
    const NavMeshSettings* loaded = objects != nullptr ? FindLoadedSettings(*objects) : nullptr;
    const NavMeshSettings* settings = loaded;
    if (loadMode != kLoadAdditive && loadMode != kLoadAdditiveWithoutLoadingScreen)
    {
        // The loaded scene's own, installed before the callbacks run; a single load that brought
        // no settings leaves the old scene's there, which must not own the new scene's data.
        settings = dynamic_cast<NavMeshSettings*>(GetManagerAt(kNavMeshSettingsSlot));
        // Say the slot still holds scene 1's settings and scene 2 brought none: loaded is null,
        // the two differ and nothing is loaded. If both are null they match, and the next check
        // returns. Without an object list there is nothing to compare, and the slot's settings are
        // used.
        if (objects != nullptr && settings != loaded)
            return;
    }
    if (settings == nullptr)
        return;
    // The data is null when the settings name none; the manager then adds no surface.
    manager->AddDataOwner(sceneHandle, settings->ResolveNavMeshData());
}

void NavMeshSettings::OnSceneUnloaded(int32_t sceneHandle)
{
    // Withdraws only this scene's claim. Data that another loaded scene also named stays until its
    // last owner is gone.
    if (NavigationManager* manager = GetNavigationManager())
        manager->RemoveDataOwner(sceneHandle);
}

void NavMeshSettings::MarkLoadedNavMeshData(GenericSlowGarbageCollector& collector)
{
    const NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr)
        return;
    // Data can stay loaded after the settings that named it are gone, so it is marked from the
    // manager's own list. The mesh points into its blobs and needs them kept alive.
    for (int i = 0; i < manager->GetSurfaceCount(); ++i)
        MarkReachableInstanceID(manager->GetLoadedDataInstanceID(i), collector);
}
