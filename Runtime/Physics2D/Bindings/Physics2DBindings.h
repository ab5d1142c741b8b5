#pragma once
// The 2D physics module's internal calls replace the bridge's weak defaults of their rows only
// when their object is linked; the player's start calls this so that it always is.
void LinkPhysics2DInternalCalls();
