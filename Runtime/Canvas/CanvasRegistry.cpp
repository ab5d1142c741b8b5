/*
 * Publishes the latest constructed canvas registry through a global pointer and looks up the
 * changed renderers kept for each canvas, giving null for a canvas without an entry.
 */
#include "Runtime/Canvas/CanvasRegistry.h"

namespace
{
CanvasRegistry* g_CanvasRegistry = nullptr;
}  // namespace

CanvasRegistry* GetCanvasRegistry()
{
    return g_CanvasRegistry;
}

CanvasRegistry::CanvasRegistry()
{
    g_CanvasRegistry = this;
}

CanvasRegistry::~CanvasRegistry()
{
    if (g_CanvasRegistry == this)
        g_CanvasRegistry = nullptr;
}

std::vector<CanvasRenderer*>* CanvasRegistry::FindChangedRenderers(const Canvas& canvas)
{
    auto found = m_Changed.find(&canvas);
    return found == m_Changed.end() ? nullptr : &found->second;
}

const std::vector<CanvasRenderer*>* CanvasRegistry::FindChangedRenderers(const Canvas& canvas) const
{
    // Shares the lookup above; find inserts nothing, so the registry stays unchanged.
    return const_cast<CanvasRegistry&>(*this).FindChangedRenderers(canvas);
}
