#include "Runtime/Player/Loop/RenderingServices.h"

namespace
{
RenderingServices g_NoRenderingServices;
RenderingServices* g_RenderingServices = &g_NoRenderingServices;
} // namespace

void SetRenderingServices(RenderingServices* services)
{
    g_RenderingServices = services ? services : &g_NoRenderingServices;
}

RenderingServices& GetRenderingServices()
{
    return *g_RenderingServices;
}
