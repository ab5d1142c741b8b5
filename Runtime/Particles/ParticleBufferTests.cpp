/*
 * Checks a particle buffer on a single thread: growing, killing, swapping, appending, the optional
 * arrays, collision events and the final release. Most tests switch on the optional arrays they
 * need, number the particles with FillNumbered, run one operation and then ask ExpectParticle
 * which number landed at which index. ExpectEveryPresentArraySized checks that present arrays
 * share one length and absent ones stay empty. Values in optional arrays are set by hand in each
 * test, since the numbering covers only the arrays every buffer has.
 */
#include "Runtime/Particles/ParticleBuffer.h"

#include <gtest/gtest.h>

namespace
{
// Particles numbered by their position's x, so moves and copies show which particle went where.
void FillNumbered(ParticleBuffer& buffer, size_t count)
{
    // Resize leaves new elements unset, so the loop below writes every array that is present in
    // all buffers.
    ASSERT_TRUE(buffer.Resize(count));
    for (size_t i = 0; i < count; ++i)
    {
        const float n = float(i);
        buffer.position[i] = Vector3f(n, 0.0f, 0.0f);
        buffer.velocity[i] = Vector3f(0.0f, n, 0.0f);
        buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, n);
        buffer.rotation[2][i] = n;
        buffer.size[i] = n + 0.5f;
        // The red byte wraps at 256: particle 994 stores 226. ExpectParticle makes the same cast,
        // so the comparison still holds.
        buffer.color[i] = ColorRGBA32(uint8_t(i), 0, 0, 255);
        buffer.randomSeed[i] = uint32_t(1000 + i);
        buffer.agePercent[i] = n;
        // One is added so that particle 0 does not divide by zero.
        buffer.invStartLifetime[i] = 1.0f / (n + 1.0f);
    }
}

void ExpectParticle(const ParticleBuffer& buffer, size_t index, size_t number)
{
    // Exact float comparison works here: the numbers are small integers, and the fractions are
    // computed by the same expression as in FillNumbered.
    const float n = float(number);
    EXPECT_EQ(buffer.position[index].x, n);
    EXPECT_EQ(buffer.velocity[index].y, n);
    EXPECT_EQ(buffer.animatedVelocity[index].z, n);
    EXPECT_EQ(buffer.rotation[2][index], n);
    EXPECT_EQ(buffer.size[index], n + 0.5f);
    EXPECT_EQ(buffer.color[index].r, uint8_t(number));
    EXPECT_EQ(buffer.randomSeed[index], uint32_t(1000 + number));
    EXPECT_EQ(buffer.agePercent[index], n);
    EXPECT_EQ(buffer.invStartLifetime[index], 1.0f / (n + 1.0f));
}

void ExpectEveryPresentArraySized(const ParticleBuffer& b, size_t count)
{
    EXPECT_EQ(b.velocity.size(), count);
    EXPECT_EQ(b.animatedVelocity.size(), count);
    EXPECT_EQ(b.rotation[2].size(), count);
    EXPECT_EQ(b.size.size(), count);
    EXPECT_EQ(b.color.size(), count);
    EXPECT_EQ(b.randomSeed.size(), count);
    EXPECT_EQ(b.agePercent.size(), count);
    EXPECT_EQ(b.invStartLifetime.size(), count);
    // An absent optional array must have length 0, not merely be ignored.
    EXPECT_EQ(b.axisOfRotation.size(), b.HasAxisOfRotation() ? count : 0u);
    EXPECT_EQ(b.emitterVelocity.size(), b.HasEmitterVelocity() ? count : 0u);
    EXPECT_EQ(b.rotation[0].size(), b.Has3DRotation() ? count : 0u);
    EXPECT_EQ(b.angularVelocity[2].size(), b.HasAngularVelocity() ? count : 0u);
    // Angular speed about x needs both flags: angular velocity alone brings only the z array.
    EXPECT_EQ(b.angularVelocity[0].size(), b.HasAngularVelocity() && b.Has3DRotation() ? count : 0u);
    // Stops at the count in use, because an accumulator array dropped earlier keeps its old
    // length.
    for (int32_t i = 0; i < b.GetSubEmitterAccumulatorCount(); ++i)
        EXPECT_EQ(b.subEmitterAccumulators[i].size(), count);
}
} // namespace

TEST(ParticleBuffer, ANewBufferIsEmptyWithOneReferenceAndNoOptionalArrays)
{
    // A buffer on the stack keeps its initial reference and ends with its scope, without a
    // Release.
    ParticleBuffer buffer;
    EXPECT_EQ(buffer.GetParticleCount(), 0u);
    EXPECT_EQ(buffer.GetRefCount(), 1);
    EXPECT_FALSE(buffer.HasAxisOfRotation() || buffer.HasAngularVelocity() || buffer.Has3DRotation() ||
                 buffer.HasEmitterVelocity() || buffer.GetCollisionEventsEnabled());
    EXPECT_EQ(buffer.GetSubEmitterAccumulatorCount(), 0);
    EXPECT_EQ(buffer.position.get_memory_label(), kMemDynamicArray);
    EXPECT_EQ(buffer.angularVelocity[0].get_memory_label(), kMemDynamicArray);
}

TEST(ParticleBuffer, AddingStopsAtTheMaximumAndReservesInStepsOf64)
{
    struct Case
    {
        size_t alive;
        int32_t maximum;
        size_t added;
        size_t expectedFirst;
        size_t expectedCount;
    };
    // When nothing fits, the answered index equals the resulting count: 50 of 50 alive gives first
    // 50 and count 50, so a spawn loop from first to count does nothing.
    const Case cases[] = {
        {995, 1000, 10, 995, 1000}, // five fit
        {10, 3, 5, 3, 3},           // the maximum was lowered: cut, none added
        {0, 100, 7, 0, 7},
        {20, -1, 5, 20, 25},        // a negative maximum widens to no limit
        {50, 50, 1, 50, 50},
    };
    for (const Case& c : cases)
    {
        ParticleBuffer buffer;
        FillNumbered(buffer, c.alive);
        EXPECT_EQ(AddParticles(buffer, c.maximum, c.added), c.expectedFirst) << c.alive << " " << c.maximum;
        EXPECT_EQ(buffer.GetParticleCount(), c.expectedCount);
        ExpectEveryPresentArraySized(buffer, c.expectedCount);
    }
    ParticleBuffer buffer;
    FillNumbered(buffer, 995);
    AddParticles(buffer, 1000, 10);
    // The 1000 particles needed round up to 16 steps of 64, which is 1024. At least, not exactly,
    // because an array may hold more.
    EXPECT_GE(buffer.GetCapacity(), 1024u);
    EXPECT_GE(buffer.invStartLifetime.capacity(), 1024u);
    // The last old particle must survive the move to larger storage.
    ExpectParticle(buffer, 994, 994);
}

TEST(ParticleBuffer, KillingMovesTheLastParticleIntoTheHole)
{
    ParticleBuffer buffer;
    // Optional arrays are switched on before the fill, so its Resize sizes them along with the
    // rest.
    buffer.AddEmitterVelocity();
    buffer.SetSubEmitterAccumulatorCount(1);
    FillNumbered(buffer, 5);
    // Marks particle 4, the last one, since it is the one that will be moved.
    buffer.emitterVelocity[4] = Vector3f(4.0f, 4.0f, 4.0f);
    buffer.subEmitterAccumulators[0][4] = 0.25f;
    size_t count = 5;
    // Lowers count to 4 and copies particle 4 over index 2. The buffer still holds five elements
    // until the Resize below cuts off the stale one.
    KillParticle(buffer, 2, count);
    ASSERT_TRUE(buffer.Resize(count));
    EXPECT_EQ(buffer.GetParticleCount(), 4u);
    ExpectParticle(buffer, 2, 4);
    ExpectParticle(buffer, 3, 3);
    EXPECT_EQ(buffer.emitterVelocity[2].x, 4.0f);
    EXPECT_EQ(buffer.subEmitterAccumulators[0][2], 0.25f);
    ExpectEveryPresentArraySized(buffer, 4);
}

TEST(ParticleBuffer, SwappingExchangesEveryPresentArray)
{
    ParticleBuffer buffer;
    buffer.Add3DRotation();
    FillNumbered(buffer, 3);
    // FillNumbered does not write the x angle, so this mark shows that the swap reaches optional
    // arrays too.
    buffer.rotation[0][0] = 10.0f;
    buffer.SwapParticles(0, 2);
    ExpectParticle(buffer, 0, 2);
    ExpectParticle(buffer, 2, 0);
    EXPECT_EQ(buffer.rotation[0][2], 10.0f);
}

TEST(ParticleBuffer, OptionalArraysAppearFilledAndFollowTheCount)
{
    ParticleBuffer buffer;
    FillNumbered(buffer, 3);
    buffer.AddAxisOfRotation();
    ASSERT_EQ(buffer.axisOfRotation.size(), 3u);
    // Particles already alive get the y axis as their default axis of rotation.
    for (const Vector3f& axis : buffer.axisOfRotation)
        EXPECT_EQ(axis, Vector3f(0.0f, 1.0f, 0.0f));

    buffer.AddAngularVelocity();
    // A mark that must disappear: adding 3D rotation resets all three speed arrays, z included, as
    // the loop below expects zero on every axis.
    buffer.angularVelocity[2][1] = 7.0f;
    EXPECT_TRUE(buffer.angularVelocity[0].empty()) << "x and y speeds come with 3D rotation";
    buffer.Add3DRotation();
    for (int axis = 0; axis < 3; ++axis)
    {
        ASSERT_EQ(buffer.angularVelocity[axis].size(), 3u);
        for (float speed : buffer.angularVelocity[axis])
            EXPECT_EQ(speed, 0.0f) << "axis " << axis;
        EXPECT_EQ(buffer.rotation[axis].size(), 3u);
    }
    EXPECT_EQ(buffer.rotation[0][2], 0.0f);

    buffer.AddEmitterVelocity();
    // Growing from 3 to 70 takes the arrays added one by one through a common resize.
    ASSERT_TRUE(buffer.Resize(70));
    ExpectEveryPresentArraySized(buffer, 70);
    ASSERT_TRUE(buffer.Resize(0));
    ExpectEveryPresentArraySized(buffer, 0);
    EXPECT_GE(buffer.axisOfRotation.capacity(), 70u) << "clearing keeps the storage";
}

TEST(ParticleBuffer, AccumulatorsGrowZeroFilledAndKeepTheirStorageWhenDropped)
{
    ParticleBuffer buffer;
    buffer.SetSubEmitterAccumulatorCount(1);
    FillNumbered(buffer, 6);
    // The second array appears while six particles are alive, so it has to be sized and zeroed at
    // once.
    buffer.SetSubEmitterAccumulatorCount(2);
    ASSERT_EQ(buffer.subEmitterAccumulators[1].size(), 6u);
    for (float value : buffer.subEmitterAccumulators[1])
        EXPECT_EQ(value, 0.0f);
    buffer.SetSubEmitterAccumulatorCount(1);
    EXPECT_EQ(buffer.GetSubEmitterAccumulatorCount(), 1);
    EXPECT_GE(buffer.subEmitterAccumulators[1].capacity(), 6u);
    ASSERT_TRUE(buffer.Resize(8));
    EXPECT_EQ(buffer.subEmitterAccumulators[1].size(), 6u) << "an array no longer in use is not resized";

    // Counts out of range are clamped: 5 becomes the maximum of 2, and -3 becomes 0.
    buffer.SetSubEmitterAccumulatorCount(5);
    EXPECT_EQ(buffer.GetSubEmitterAccumulatorCount(), kMaxSubEmitterAccumulators);
    buffer.SetSubEmitterAccumulatorCount(-3);
    EXPECT_EQ(buffer.GetSubEmitterAccumulatorCount(), 0);
}

TEST(ParticleBuffer, CopyFromAppendsAnotherBuffersParticlesByTheDestinationsFlags)
{
    ParticleBuffer incoming;
    incoming.AddAxisOfRotation();
    incoming.SetSubEmitterAccumulatorCount(1);
    FillNumbered(incoming, 2);
    incoming.axisOfRotation[1] = Vector3f(1.0f, 0.0f, 0.0f);
    incoming.subEmitterAccumulators[0][1] = 3.0f;

    ParticleBuffer main;
    main.AddAxisOfRotation();
    main.SetSubEmitterAccumulatorCount(1);
    FillNumbered(main, 3);
    // CopyFrom does not grow the buffer; this makes room for the two incoming particles at indices
    // 3 and 4.
    ASSERT_TRUE(main.Resize(5));
    // A value different from the incoming axis, so a copy that was not asked for would show.
    main.axisOfRotation[4] = Vector3f(0.0f, 0.0f, 1.0f);
    main.CopyFrom(incoming, 3, false, true);
    ExpectParticle(main, 3, 0);
    ExpectParticle(main, 4, 1);
    EXPECT_EQ(main.subEmitterAccumulators[0][4], 3.0f);
    EXPECT_EQ(main.axisOfRotation[4], Vector3f(0.0f, 0.0f, 1.0f)) << "axes were not asked for";
    // The same range again with the two choices reversed; now the incoming axis replaces the
    // marked one.
    main.CopyFrom(incoming, 3, true, false);
    EXPECT_EQ(main.axisOfRotation[4], Vector3f(1.0f, 0.0f, 0.0f));
}

TEST(ParticleBuffer, DisablingCollisionEventsEmptiesAndFreesThem)
{
    ParticleBuffer buffer;
    buffer.SetCollisionEventsEnabled(true);
    EXPECT_TRUE(buffer.GetCollisionEventsEnabled());
    for (int i = 0; i < 4; ++i)
        buffer.collisionEvents.AddCollisionEvent(ParticleCollisionEventRecord{});
    // Makes the four events readable; the one added next goes to the other array, so both hold
    // something when events are disabled.
    buffer.collisionEvents.SwapCollisionEvents();
    buffer.collisionEvents.AddCollisionEvent(ParticleCollisionEventRecord{});
    // Enabling what is already enabled must not discard the four readable events.
    buffer.SetCollisionEventsEnabled(true);
    EXPECT_EQ(buffer.collisionEvents.GetCollisionEventCount(), 4u);
    buffer.SetCollisionEventsEnabled(false);
    EXPECT_FALSE(buffer.GetCollisionEventsEnabled());
    EXPECT_EQ(buffer.collisionEvents.GetCollisionEventCount(), 0u);
    EXPECT_EQ(buffer.collisionEvents.GetWrittenEventCount(), 0u);
}

TEST(ParticleBuffer, TheLastReleaseRunsTheHookOnceAndFreesTheBuffer)
{
    int released = 0;
    ParticleBuffer* buffer = ParticleBuffer::Create();
    // A lambda without captures converts to the plain function pointer of the hook, so the counter
    // travels through the user data.
    buffer->SetReleaseHook([](ParticleBuffer&, void* count) { ++*static_cast<int*>(count); }, &released);
    buffer->Retain();
    EXPECT_EQ(buffer->GetRefCount(), 2);
    buffer->Release();
    EXPECT_EQ(released, 0);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    // The buffer is gone after this call, so only the counter outside it may be read.
    buffer->Release();
    EXPECT_EQ(released, 1);
}
