/*
 * Fills the global manager table from a settings file, then loads the objects named by the preload
 * list of an assets file. LoadGlobalSettingsManagers takes the startup slots and stops at the
 * first it cannot fill; LoadGameManagerAssets takes the slots of a mask and carries on past empty
 * ones. Both answer with a string that is empty on success and otherwise describes the failure.
 */
#include "Runtime/Serialize/Managers/GameManagerLoading.h"

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"

namespace
{
constexpr int64_t kPreloadDataLocalIdentifier = 1;

// The object stored under the local identifier, loaded when needed; null when the file has none.
Object* LoadStoredObject(const std::string& path, int64_t localIdentifier)
{
    PersistentManager* manager = GetPersistentManager();
    return manager ? PPtrToObject(manager->GetInstanceIDFromPathAndFileID(path, localIdentifier)) : nullptr;
}

// Enters the settings file's manager of the slot when it is of the slot's class. A manager of
// another class is never entered: the slot's accessor would treat it as its own class.
Object* LoadManagerIntoSlot(const std::string& settingsPath, int32_t slot)
{
    // Slot n is stored under local identifier n + 1, so slot 0 is object 1.
    Object* manager = LoadStoredObject(settingsPath, slot + 1);
    const int32_t classID = GetManagerTable().classIDs[slot];
    if (manager && !IsDerivedFrom(manager->GetClassID(), classID))
        manager = nullptr;
    // Runs for null too, so a missing or mismatched object is entered as an empty slot.
    SetManagerAt(slot, manager);
    return manager;
}
} // namespace

std::string LoadGlobalSettingsManagers(const std::string& settingsPath)
{
    for (const int32_t slot : kStartupManagerSlots)
        if (!LoadManagerIntoSlot(settingsPath, slot))
            return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or "
                                "built with mismatching\r\neditor and platform support versions.",
                                ClassIDToName(GetManagerTable().classIDs[slot]), slot);
    return "";
}

std::string LoadGameManagerAssets(const std::string& settingsPath, const std::string& assetsPath, uint32_t slotMask)
{
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // Bit n of the mask selects slot n: a mask of 5 selects slots 0 and 2.
        if (!(slotMask & (1u << slot)) || GetManagerTable().classIDs[slot] == kNoClassID)
            continue;
        // A null result means either no object or one of the wrong class. The second lookup tells
        // them apart, so only the wrong class is logged.
        if (!LoadManagerIntoSlot(settingsPath, slot) && LoadStoredObject(settingsPath, slot + 1))
            KV_LOG_ERROR(FormatString("The object at internal index #%i is not a %s; the slot stays empty.", slot,
                                      ClassIDToName(GetManagerTable().classIDs[slot])));
    }

    PreloadData* preload = dynamic_cast<PreloadData*>(LoadStoredObject(assetsPath, kPreloadDataLocalIdentifier));
    if (!preload)
        return "PreloadData is missing. It should always be there.";
    // The preload object was found through the persistent manager, so the pointer is not null
    // here.
    PersistentManager& manager = *GetPersistentManager();
    const std::vector<int32_t> assets = preload->GetAssetInstanceIDs();
    LoadProgress progress;
    progress.total = float(assets.size());
    manager.LoadObjects(assets.data(), int32_t(assets.size()), &progress);
    if (manager.LoadFileCompletely(assetsPath) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    manager.RaiseInstanceIDCounters();
    return "";
}
