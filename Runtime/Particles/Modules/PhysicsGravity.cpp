/*
 * Asks the physics interface for gravity on each call, and turns to one shared fallback object
 * when there is no interface.
 */
#include "Runtime/Particles/Modules/PhysicsGravity.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

Vector3f DefaultParticleGravity::Get()
{
    // A plain read first: after the one warning no job writes the flag again.
    if (!m_Warned.load(std::memory_order_acquire) && !m_Warned.exchange(true, std::memory_order_acq_rel))
        LogMessage("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default "
                   "value for gravity. Disable stripping in Player Settings to fix this.",
                   0, __FILE__, __LINE__, kLogModeWarning);
    return Vector3f(0.0f, -9.81f, 0.0f);
}

DefaultParticleGravity& GetDefaultParticleGravity()
{
    // C++ runs this initialisation once even when several threads arrive together, so all callers
    // share one warning flag.
    static DefaultParticleGravity gravity;
    return gravity;
}

Vector3f GetParticlePhysicsGravity()
{
    IPhysics* physics = GetIPhysics();
    return physics ? physics->GetGravity() : GetDefaultParticleGravity().Get();
}
