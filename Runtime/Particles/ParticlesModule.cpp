/*
 * Keeps one module object and publishes it as the particle interface, whose call is passed on to
 * the global sync function.
 */
#include "Runtime/Particles/ParticlesModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
class ParticlesModule final : public IParticleSystem
{
public:
    void SyncAllParticleSystems() override { ::SyncAllParticleSystems(true); }
};

ParticlesModule* g_Module = nullptr;
} // namespace

void InitializeParticlesModule()
{
    // A second call keeps the existing object and publishes it again.
    if (!g_Module)
        g_Module = KV_NEW(ParticlesModule, kMemParticles);
    SetIParticleSystem(g_Module);
}

void CleanupParticlesModule()
{
    // Withdrawn before the delete, so that the interface is not left pointing at freed memory.
    SetIParticleSystem(nullptr);
    KV_DELETE(g_Module, kMemParticles);
    g_Module = nullptr;
}
