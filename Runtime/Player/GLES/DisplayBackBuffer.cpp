#include "Runtime/Player/GLES/DisplayBackBuffer.h"

#include <GLES3/gl3.h>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

void GfxBindFramebufferForShell(uint32_t targetIndex, uint32_t framebuffer)
{
    if (targetIndex > kFramebufferTargetRead)
        return;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
    {
        device->BindFramebuffer(targetIndex, framebuffer);
        return;
    }
    // No device keeps bindings yet: the shell's surfaces still need theirs.
    glBindFramebuffer(GfxDeviceGLES::FramebufferTargetFor(targetIndex, 3), framebuffer);
}

BackBufferTexture& GetBackBufferTexture()
{
    static BackBufferTexture texture;
    if (!texture.textureID)
        texture.textureID = CreateTextureID();
    return texture;
}

void SetBackBufferTexture(BackBufferTexture& texture, int32_t renderingAPI, uint32_t nativeTexture, int32_t width,
                          int32_t height)
{
    texture.width = width;
    texture.height = height;
    // Metal's texture rows run top first: its texel steps go downwards.
    const float verticalSign = renderingAPI == kKolviRenderingAPIMetal ? -1.0f : 1.0f;
    texture.texelSizeX = width != 0 ? 1.0f / float(width) : 0.0f;
    texture.texelSizeY = height != 0 ? verticalSign / float(height) : 0.0f;
    // Only OpenGL ES keeps textures in the device's map; there is no Metal device to register with.
    if (renderingAPI == kKolviRenderingAPIMetal)
        return;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->GetNativeTextureMap().Set(texture.textureID, {nativeTexture, GL_TEXTURE_2D});
}
