#pragma once
// The immediate-mode GUI module: created at engine start, it installs itself as IIMGUI and fills
// the player loop's queued-event and per-display repaint slots.
class OnGUIDispatcher;

void InitializeIMGUIModule();
void CleanupIMGUIModule();
// The process-wide dispatcher; only between initialise and clean-up.
OnGUIDispatcher& GetOnGUIDispatcher();
// The dispatcher, or null outside initialise and clean-up.
OnGUIDispatcher* FindOnGUIDispatcher();
