/*
 * Holds the current rendering services behind a pointer that starts at a do-nothing object, so
 * callers of the getter need no null test.
 */
#include "Runtime/Player/Loop/RenderingServices.h"

#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

namespace
{
RenderingServices g_NoRenderingServices;
RenderingServices* g_RenderingServices = &g_NoRenderingServices;
} // namespace

void SetRenderingServices(RenderingServices* services)
{
    // Only the address is kept: the caller still owns the object, which must outlive its
    // installation.
    g_RenderingServices = services ? services : &g_NoRenderingServices;
}

RenderingServices& GetRenderingServices()
{
    return *g_RenderingServices;
}

void RenderingServices::UpdatePendingShaders()
{
    Shader::ProcessQueuedShaders();
}

void RenderingServices::UpdateProceduralMaterials()
{
    if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
        system->Update(false);
}
