#pragma once
// The canvas module's calls into script code: "SendWillRenderCanvases" once a frame before the
// canvases are batched. Installed with the script runtime, removed with it.
void InstallCanvasScriptCallbacks();
void UninstallCanvasScriptCallbacks();
