/*
 * Stores particles as parallel arrays, where one index means the same particle in each. Some
 * arrays are optional and join in once their Add method has run; resizing, swapping and reserving
 * visit all present arrays together so that their lengths stay equal. The buffer is shared by an
 * atomic reference count, and AddParticles grows it under a system's maximum.
 */
#include "Runtime/Particles/ParticleBuffer.h"

#include <algorithm>
#include <utility>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr size_t kAddReserveGranularity = 64;
} // namespace

ParticleBuffer::ParticleBuffer() = default;

ParticleBuffer* ParticleBuffer::Create()
{
    return KV_NEW(ParticleBuffer, kMemParticles);
}

void ParticleBuffer::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void ParticleBuffer::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last owner. The hook then
    // runs while the buffer is still intact.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    if (m_ReleaseHook)
        m_ReleaseHook(*this, m_ReleaseUserData);
    KV_DELETE(this, kMemParticles);
}

void ParticleBuffer::Reserve(size_t capacity)
{
    ForEachPresentArray([capacity](auto& array) { array.reserve(capacity); });
}

bool ParticleBuffer::Resize(size_t count)
{
    const size_t previous = GetParticleCount();
    bool resized = true;
    // The resize stands left of && so that it runs for each array even after one has failed. New
    // elements are uninitialized and must be filled by the caller.
    ForEachPresentArray([count, &resized](auto& array) { resized = array.resize_uninitialized(count) && resized; });
    // Out of memory: every array goes back to the old count, which never allocates.
    if (!resized)
        ForEachPresentArray([previous](auto& array) { array.resize_uninitialized(previous); });
    return resized;
}

void ParticleBuffer::SwapParticles(size_t i, size_t j)
{
    ForEachPresentArray([i, j](auto& array) { std::swap(array[i], array[j]); });
}

void ParticleBuffer::CopyFrom(const ParticleBuffer& source, size_t at, bool withAxisOfRotation, bool withAccumulators)
{
    // This buffer is not grown here: it must already hold at + count particles.
    const size_t count = source.GetParticleCount();
    ForEachPresentArrayPair(source, withAxisOfRotation, withAccumulators,
                            [at, count](auto& array, const auto& from) {
                                std::copy(from.begin(), from.begin() + count, array.begin() + at);
                            });
}

void ParticleBuffer::AddAxisOfRotation()
{
    m_HasAxisOfRotation = true;
    // Cleared first because resize fills only new elements; a repeated call resets every particle.
    axisOfRotation.clear();
    axisOfRotation.resize(GetParticleCount(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleBuffer::AddAngularVelocity()
{
    m_HasAngularVelocity = true;
    // Without 3D rotation only component 2 is kept.
    const int32_t first = m_Has3DRotation ? 0 : 2;
    for (int32_t i = first; i < 3; ++i)
    {
        angularVelocity[i].clear();
        angularVelocity[i].resize(GetParticleCount(), 0.0f);
    }
}

void ParticleBuffer::Add3DRotation()
{
    m_Has3DRotation = true;
    for (int32_t i = 0; i < 2; ++i)
    {
        rotation[i].clear();
        rotation[i].resize(GetParticleCount(), 0.0f);
    }
    if (m_HasAngularVelocity)
        AddAngularVelocity();
}

void ParticleBuffer::AddEmitterVelocity()
{
    m_HasEmitterVelocity = true;
    emitterVelocity.clear();
    emitterVelocity.resize(GetParticleCount(), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleBuffer::SetSubEmitterAccumulatorCount(int32_t count)
{
    count = std::clamp(count, 0, kMaxSubEmitterAccumulators);
    // Only newly added accumulators are zeroed; those already in use keep their values.
    for (int32_t i = m_SubEmitterAccumulatorCount; i < count; ++i)
    {
        subEmitterAccumulators[i].clear();
        subEmitterAccumulators[i].resize(GetParticleCount(), 0.0f);
    }
    m_SubEmitterAccumulatorCount = count;
}

void ParticleBuffer::SetCollisionEventsEnabled(bool enabled)
{
    if (m_CollisionEventsEnabled && !enabled)
        collisionEvents.Free();
    m_CollisionEventsEnabled = enabled;
}

size_t AddParticles(ParticleBuffer& buffer, int32_t maxNumParticles, size_t n)
{
    const uint64_t count = buffer.GetParticleCount();
    // A negative maximum widens to a huge unsigned one: no limit.
    const uint64_t wanted = std::min<uint64_t>(uint64_t(int64_t(maxNumParticles)), count + n);
    // With 60 particles, a maximum of 100 and n = 50, wanted is 100, the reserve is 128 and the
    // result is 60, the first new index.
    const uint64_t rounded = (wanted + kAddReserveGranularity - 1) / kAddReserveGranularity * kAddReserveGranularity;
    buffer.Reserve(size_t(rounded));
    if (!buffer.Resize(size_t(wanted)))
        return size_t(count);
    return size_t(std::min(wanted, count));
}

