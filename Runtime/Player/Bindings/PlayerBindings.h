#pragma once
// The player's internal calls (time, input, player preferences, quality, screen) replace the bridge's weak
// defaults of their rows only when their object is linked; the script runtime's start calls this
// so that it always is.
void LinkPlayerInternalCalls();
// The same for the rows of PlatformServiceBindings.cpp, NotificationBindings.cpp,
// GameCenterBindings.cpp, AdvertisementBindings.cpp and KeyboardBindings.cpp;
// LinkPlayerInternalCalls calls them.
void LinkPlayerPlatformServiceCalls();
void LinkPlayerNotificationCalls();
void LinkPlayerGameCenterCalls();
void LinkPlayerAdvertisementCalls();
void LinkPlayerKeyboardCalls();
