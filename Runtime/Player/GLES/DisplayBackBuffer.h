#pragma once
// The engine side of the shell's back buffer: the framebuffer bind the shell's OpenGL ES surfaces
// use, so that the device's cached bindings and its render target stay right, and the texture object behind which the
// screen's back buffer is drawn (the full-screen copy reads it).
#include <cstdint>

#include "Runtime/GfxDevice/RenderSurface.h"

extern "C" {
// Binds the framebuffer for drawing (target 0) or reading (target 1) through the OpenGL ES
// device's current framebuffer manager; nothing reaches GL when the binding is held already. A
// draw binding other than the device's target leaves that target to be bound again at the
// device's next use.
void GfxBindFramebufferForShell(uint32_t targetIndex, uint32_t framebuffer);
}

// The screen's back-buffer texture object: an engine texture identifier, its size and its texel
// size (the step between two texels in texture coordinates).
struct BackBufferTexture
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
};

// The process's back-buffer texture; its identifier is taken from the device on first use.
BackBufferTexture& GetBackBufferTexture();

// Stores the size and texel size (1/width, s/height with s = -1 under Metal, rendering interface
// 4, else 1) and, under OpenGL ES, makes the GL texture the one behind the object's identifier
// in the device's texture map.
void SetBackBufferTexture(BackBufferTexture& texture, int32_t renderingAPI, uint32_t nativeTexture, int32_t width,
                          int32_t height);
