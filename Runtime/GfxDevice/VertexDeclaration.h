#pragma once
// Vertex declarations: what a device makes of a vertex channel layout so that drawing can bind
// the vertex inputs. Each device keeps a cache, so equal layouts share one declaration.
#include <compare>
#include <cstdint>
#include <map>

#include "Runtime/Core/Memory/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct VertexChannelDesc
{
    uint8_t stream = 0;
    // Byte offset in the stream.
    uint8_t offset = 0;
    uint8_t format = 0;
    // Components; 0 for an absent channel.
    uint8_t dimension = 0;

    auto operator<=>(const VertexChannelDesc&) const = default;
};

struct VertexChannelsLayout
{
    VertexChannelDesc channels[kVertexChannelCount];

    auto operator<=>(const VertexChannelsLayout&) const = default;
};

class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// An ordered map from layout to declaration; a miss creates one through the device's own
// CreateDeclaration, and Clear destroys each through DestroyDeclaration. A device clears its
// cache in its destructor, while its destroy operation still runs.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // Null only when the device could not make one (it is asked again next time).
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout);
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DestroyDeclaration(VertexDeclaration* declaration) = 0;

private:
    using DeclarationMap = std::map<VertexChannelsLayout, VertexDeclaration*, std::less<VertexChannelsLayout>,
                                    stl_allocator<std::pair<const VertexChannelsLayout, VertexDeclaration*>>>;
    DeclarationMap m_Declarations{stl_allocator<std::pair<const VertexChannelsLayout, VertexDeclaration*>>(kMemVertexData)};
};
