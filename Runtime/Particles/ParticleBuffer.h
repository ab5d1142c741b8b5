#pragma once
// The live particles of one particle system as a structure of arrays: index i of every present
// array describes particle i. Optional attributes appear when a module first needs them and then
// stay, resized with the others. The main buffer of a system is shared by reference count with
// the jobs that draw it; the holder that drops the last reference frees it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Particles/ParticleCollisionEvents.h"

constexpr int32_t kMaxSubEmitterAccumulators = 2;

class ParticleBuffer
{
public:
    // Runs once for the buffer's last holder, before the buffer is freed, so that what render
    // jobs read beside the buffer goes with it.
    using ReleaseHook = void (*)(ParticleBuffer& buffer, void* userData);

    ParticleBuffer();
    ~ParticleBuffer() = default;
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    // A shared buffer on the heap, holding one reference (its creator's).
    static ParticleBuffer* Create();
    void Retain();
    // Drops one reference; the last one runs the release hook and frees a buffer made by Create.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }
    void SetReleaseHook(ReleaseHook hook, void* userData)
    {
        m_ReleaseHook = hook;
        m_ReleaseUserData = userData;
    }

    size_t GetParticleCount() const { return position.size(); }
    size_t GetCapacity() const { return position.capacity(); }

    void Reserve(size_t capacity);
    // New elements are left for the spawn step to fill. False, the count unchanged, when the
    // memory could not be had.
    bool Resize(size_t count);
    // Inline: the kill loops run it once per dying particle.
    void CopyParticle(size_t dst, size_t src)
    {
        ForEachPresentArray([dst, src](auto& array) { array[dst] = array[src]; });
    }
    void SwapParticles(size_t i, size_t j);
    // All of source's particles to [at, at + n), which Resize already made room for. The flags of
    // this buffer decide which arrays are copied; source holds the same arrays.
    void CopyFrom(const ParticleBuffer& source, size_t at, bool withAxisOfRotation, bool withAccumulators);

    void AddAxisOfRotation();
    void AddAngularVelocity();
    void Add3DRotation();
    void AddEmitterVelocity();
    void SetSubEmitterAccumulatorCount(int32_t count);
    int32_t GetSubEmitterAccumulatorCount() const { return m_SubEmitterAccumulatorCount; }
    void SetCollisionEventsEnabled(bool enabled);
    bool GetCollisionEventsEnabled() const { return m_CollisionEventsEnabled; }

    bool HasAxisOfRotation() const { return m_HasAxisOfRotation; }
    bool HasAngularVelocity() const { return m_HasAngularVelocity; }
    bool Has3DRotation() const { return m_Has3DRotation; }
    bool HasEmitterVelocity() const { return m_HasEmitterVelocity; }

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> emitterVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation[3];
    dynamic_array<float> angularVelocity[3];
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> agePercent;
    dynamic_array<float> invStartLifetime;
    dynamic_array<float> subEmitterAccumulators[kMaxSubEmitterAccumulators];
    ParticleCollisionEvents collisionEvents;

private:
    // Calls action(array, the same array of paired) for every array present by this buffer's
    // flags, the axes and the accumulators in use only when asked for, the collision events never.
    template <class Action>
    void ForEachPresentArrayPair(const ParticleBuffer& paired, bool withAxisOfRotation, bool withAccumulators,
                                 Action&& action)
    {
        action(position, paired.position);
        action(velocity, paired.velocity);
        action(animatedVelocity, paired.animatedVelocity);
        if (m_HasEmitterVelocity)
            action(emitterVelocity, paired.emitterVelocity);
        if (withAxisOfRotation && m_HasAxisOfRotation)
            action(axisOfRotation, paired.axisOfRotation);
        action(rotation[2], paired.rotation[2]);
        if (m_Has3DRotation)
        {
            action(rotation[0], paired.rotation[0]);
            action(rotation[1], paired.rotation[1]);
        }
        if (m_HasAngularVelocity)
        {
            action(angularVelocity[2], paired.angularVelocity[2]);
            if (m_Has3DRotation)
            {
                action(angularVelocity[0], paired.angularVelocity[0]);
                action(angularVelocity[1], paired.angularVelocity[1]);
            }
        }
        action(size, paired.size);
        action(randomSeed, paired.randomSeed);
        action(agePercent, paired.agePercent);
        action(invStartLifetime, paired.invStartLifetime);
        if (withAccumulators)
            for (int32_t i = 0; i < m_SubEmitterAccumulatorCount; ++i)
                action(subEmitterAccumulators[i], paired.subEmitterAccumulators[i]);
        // Last: a store of bytes may alias every other array's pointers, which are then reloaded.
        action(color, paired.color);
    }
    template <class Action>
    void ForEachPresentArray(Action&& action)
    {
        ForEachPresentArrayPair(*this, true, true, [&action](auto& array, const auto&) { action(array); });
    }

    bool m_HasAxisOfRotation = false;
    bool m_HasAngularVelocity = false;
    bool m_Has3DRotation = false;
    bool m_HasEmitterVelocity = false;
    bool m_CollisionEventsEnabled = false;
    int32_t m_SubEmitterAccumulatorCount = 0;
    std::atomic<int32_t> m_RefCount{1};
    ReleaseHook m_ReleaseHook = nullptr;
    void* m_ReleaseUserData = nullptr;
};

// Room for up to n more particles, never past maxNumParticles (a maximum below the count cuts the
// buffer to it); answers the index of the first added particle, the new count when none fit.
size_t AddParticles(ParticleBuffer& buffer, int32_t maxNumParticles, size_t n);
// Moves the last of count particles into index's place and lowers count; the caller resizes the
// buffer when its loop ends, and examines index again.
inline void KillParticle(ParticleBuffer& buffer, size_t index, size_t& count)
{
    --count;
    buffer.CopyParticle(index, count);
}
