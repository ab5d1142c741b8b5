#pragma once
// The frame's mouse messages to scripts: the script side's "SendMouseEvents.DoSendMouseEvents",
// called by name with cameras that render into a texture left out. Nothing without a loaded
// engine assembly. Main thread only.
void SendScriptMouseEvents();
