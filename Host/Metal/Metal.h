#pragma once
// The Metal objects the shell's surfaces use, as a recording double: a device makes textures
// from descriptors and command queues; a layer hands out drawables (a test can script frames
// without a drawable or with a drawable without a texture); a command buffer records the
// drawables it was asked to present. Objects are shared (reference counted like the platform's).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace mtl
{

enum PixelFormat : uint32_t
{
    kPixelFormatInvalid = 0,
    kPixelFormatBGRA8Unorm = 80,
    kPixelFormatBGRA8Unorm_sRGB = 81,
    kPixelFormatDepth32Float = 252,
    kPixelFormatStencil8 = 253,
};

enum TextureType : uint32_t
{
    kTextureType2D = 2,
    kTextureType2DMultisample = 4,
};

struct TextureDescriptor
{
    TextureType textureType = kTextureType2D;
    PixelFormat pixelFormat = kPixelFormatBGRA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t arrayLength = 1;
    uint32_t sampleCount = 1;
};

struct Texture
{
    TextureDescriptor descriptor;
    std::string label;
};
using TextureRef = std::shared_ptr<Texture>;

struct Drawable
{
    TextureRef texture;
};
using DrawableRef = std::shared_ptr<Drawable>;

class CommandBuffer
{
public:
    struct Copy
    {
        TextureRef source;
        TextureRef destination;
    };
    void PresentDrawable(const DrawableRef& drawable) { m_Presented.push_back(drawable); }
    void CopyTexture(const TextureRef& source, const TextureRef& destination) { m_Copies.push_back({source, destination}); }
    const std::vector<DrawableRef>& Presented() const { return m_Presented; }
    const std::vector<Copy>& Copies() const { return m_Copies; }

private:
    std::vector<DrawableRef> m_Presented;
    std::vector<Copy> m_Copies;
};
using CommandBufferRef = std::shared_ptr<CommandBuffer>;

class Device;

struct CommandQueue
{
    Device* device = nullptr;
    CommandBufferRef NewCommandBuffer() { return std::make_shared<CommandBuffer>(); }
};
using CommandQueueRef = std::shared_ptr<CommandQueue>;

class Device
{
public:
    // Null for a size of 0 (as the platform refuses it).
    TextureRef NewTexture(const TextureDescriptor& descriptor);
    CommandQueueRef NewCommandQueue();
    // Every texture made so far, in order.
    const std::vector<TextureRef>& Textures() const { return m_Textures; }

private:
    std::vector<TextureRef> m_Textures;
};
using DeviceRef = std::shared_ptr<Device>;

struct Color
{
    double red = 0, green = 0, blue = 0, alpha = 0;
};

class Layer
{
public:
    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    Color backgroundColor;
    DeviceRef device;
    PixelFormat pixelFormat = kPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    uint32_t drawableWidth = 0;
    uint32_t drawableHeight = 0;

    // A new drawable of the drawable size and pixel format, unless the next frame is scripted
    // to have none, or one without a texture.
    DrawableRef NextDrawable();
    enum class ScriptedFrame
    {
        noDrawable,
        drawableWithoutTexture,
    };
    void ScriptNextFrame(ScriptedFrame frame) { m_Scripted.push_back(frame); }
    uint32_t DrawablesHandedOut() const { return m_HandedOut; }

private:
    std::deque<ScriptedFrame> m_Scripted;
    uint32_t m_HandedOut = 0;
};
using LayerRef = std::shared_ptr<Layer>;

} // namespace mtl
