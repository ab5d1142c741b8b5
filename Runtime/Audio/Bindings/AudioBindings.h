#pragma once
// The audio module's internal calls replace the bridge's weak defaults of their rows only when
// their object is linked; the player's start calls this so that it always is.
void LinkAudioInternalCalls();
