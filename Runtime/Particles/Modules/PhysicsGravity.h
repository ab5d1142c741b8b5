#pragma once
// The gravity particle systems fall by: the physics module's setting, or in a build without the
// module (0, -9.81, 0) with one warning per run. Update jobs ask on worker threads.
#include <atomic>

#include "Runtime/Core/Math/Vector3.h"

class DefaultParticleGravity
{
public:
    // (0, -9.81, 0); the first call logs the stripped-physics warning.
    Vector3f Get();
    bool HasWarned() const { return m_Warned.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Warned{false};
};

// The process-wide fallback.
DefaultParticleGravity& GetDefaultParticleGravity();
// GetIPhysics()'s gravity, else the fallback's.
Vector3f GetParticlePhysicsGravity();
