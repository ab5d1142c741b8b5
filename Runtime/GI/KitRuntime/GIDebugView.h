#pragma once
// The GI debug overlay: after a camera has rendered, one debug texture of the GI system of the
// selected renderer is drawn over the picture in a frame, with the renderer's lightmap layout in
// wireframe on top and a wire box around the renderer in the scene. Nothing in the engine selects
// a renderer: the state's fields (renderer, texture type, auto cycle) are what drives it. Main
// thread.
#include <cstdint>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class GIKitRuntimeManager;
class Object;
class Texture2D;

struct alignas(16) GIDebugViewState
{
    // Instance ID of the selected renderer; 0 for none.
    int32_t renderer = 0;
    // The debug texture kind shown (GIDebugTextureKind).
    int32_t textureType = 3;
    Hash128 systemHash;
    Hash128 textureVersion;
    // Owned; replaced whenever the runtime reports another version.
    Texture2D* texture = nullptr;
    // The filter mode the texture is drawn with.
    int32_t filterMode = 0;
    bool autoCycle = false;
    bool paused = false;
    int32_t index = 0;
    float interval = 2.0f;
    double nextStepTime = 0.0;
};

// Made at engine start-up (the GI module) and freed at shutdown; null outside.
GIDebugViewState* GetGIDebugViewState();
bool HasGIDebugViewState();
void CreateGIDebugViewState();
void DestroyGIDebugViewState();

// The camera's post-render call (through the runtime's IGIKit), with the size of the screen
// drawn on; nothing without the runtime.
void DrawGIDebugView(GIDebugViewState& state, GIKitRuntimeManager* runtime, int32_t screenWidth,
                     int32_t screenHeight);
// Moves the selection by step entries of the scene's GI renderers, wrapping around.
void SelectGIDebugSystem(GIDebugViewState& state, int32_t step);
// The index step entries on from index in a list of count, wrapped into 0 .. count - 1.
int32_t StepGIDebugSelection(int32_t index, int32_t step, int32_t count);

enum class GIDebugLayout
{
    kStatic,
    kDynamic,
};

// Where the overlay lies: the texture fitted into the screen less a 5-texel margin at the scale
// (its own size when the scale is not above 0), the frame one texel around it.
struct GIDebugOverlayRects
{
    GfxRect frame;
    GfxRect texture;
};
GIDebugOverlayRects ComputeGIDebugOverlayRects(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth,
                                               int32_t textureHeight, float scale);
// Draws the frame, the texture and (scale above 0) the lightmap layout of the selected mesh
// renderer or terrain; nothing without "Unlit/Color". Viewport and matrices are put back.
void DrawGIDebugTexture(Texture2D& texture, GIDebugLayout layout, Object* selected, int32_t textureType, float scale,
                        int32_t screenWidth, int32_t screenHeight);
// The 12 edges of the box grown by 1 %, in world space.
void DrawGIDebugBounds(const AABB& bounds);
