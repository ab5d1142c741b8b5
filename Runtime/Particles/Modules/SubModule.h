#pragma once
// The sub-emitters: up to two other particle systems each emitting at this system's particles
// at their birth, their collisions and their deaths. Its settings and stored form.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
class ParticleSystem;
struct ParticlePlaybackState;

class SubModule : public ParticleSystemModule
{
public:
    SubModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(subEmitterBirth, "subEmitterBirth");
        transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision, "subEmitterCollision");
        transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath, "subEmitterDeath");
        transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
    }

    // The systems of the references that resolve, unset and dangling ones skipped, so later ones
    // move down: all six (birth, collision, death, first slot first), or those of one kind (0
    // birth, 1 collision, 2 death; any other kind has none). Each answers its count.
    int32_t GetSubEmitters(ParticleSystem* out[6]) const;
    int32_t GetSubEmitters(int32_t kind, ParticleSystem* out[2]) const;
    int32_t GetBirthSubEmitters(ParticleSystem* out[2]) const { return GetSubEmitters(0, out); }
    int32_t GetCollisionSubEmitters(ParticleSystem* out[2]) const { return GetSubEmitters(1, out); }
    int32_t GetDeathSubEmitters(ParticleSystem* out[2]) const { return GetSubEmitters(2, out); }
    int32_t GetSubEmitterCount(int32_t kind) const;
    // The birth firings of the particles [begin, end) after a step of dt: each birth sub-emitter
    // emits while its parent's age, less the sub-emitter's start delay, lies within its duration.
    static void Update(const ParticleMainSettings& settings, ParticlePlaybackState& state, ParticleBuffer& buffer,
                       size_t begin, size_t end, float dt);

    PPtr<ParticleSystem> subEmitterBirth;
    PPtr<ParticleSystem> subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision;
    PPtr<ParticleSystem> subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath;
    PPtr<ParticleSystem> subEmitterDeath1;
};
