#include "Host/Metal/Metal.h"

namespace mtl
{

TextureRef Device::NewTexture(const TextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0)
        return nullptr;
    auto texture = std::make_shared<Texture>();
    texture->descriptor = descriptor;
    m_Textures.push_back(texture);
    return texture;
}

CommandQueueRef Device::NewCommandQueue()
{
    auto queue = std::make_shared<CommandQueue>();
    queue->device = this;
    return queue;
}

DrawableRef Layer::NextDrawable()
{
    if (!m_Scripted.empty())
    {
        const ScriptedFrame frame = m_Scripted.front();
        m_Scripted.pop_front();
        if (frame == ScriptedFrame::noDrawable)
            return nullptr;
        ++m_HandedOut;
        return std::make_shared<Drawable>();
    }
    ++m_HandedOut;
    auto drawable = std::make_shared<Drawable>();
    drawable->texture = std::make_shared<Texture>();
    drawable->texture->descriptor.pixelFormat = pixelFormat;
    drawable->texture->descriptor.width = drawableWidth;
    drawable->texture->descriptor.height = drawableHeight;
    return drawable;
}

} // namespace mtl
