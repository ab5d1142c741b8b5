#pragma once
// Filling the managers table from the player's settings files through the persistent manager.
// In "globalgamemanagers" the manager of slot i is the object with local identifier i + 1.
#include <cstdint>
#include <string>

// The engine start without graphics: the six start-up managers in their loading order
// (kStartupManagerSlots). "" on success; else the failed-load message naming the slot's class
// and index, and the slot is left empty.
std::string LoadGlobalSettingsManagers(const std::string& settingsPath);

// The graphics start: every global slot in the mask whose class is registered, then the preload
// list of the asset file (its object 1) and every other object of it; on success the identifier
// counters move past the start-up objects. "" on success, else what failed.
std::string LoadGameManagerAssets(const std::string& settingsPath, const std::string& assetsPath, uint32_t slotMask);
