// The draw order: farthest first with those behind the camera last, oldest or youngest on top,
// the whole particle moved with its key, and modes outside the three left alone.
#include "Runtime/Particles/Rendering/ParticleSorting.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
// Each particle's velocity x is its original index, so the order can be read back.
void PlaceAt(ParticleBuffer& buffer, const std::vector<Vector3f>& positions, const std::vector<float>& ages = {})
{
    for (size_t i = 0; i < positions.size(); ++i)
        PlaceParticle(buffer, positions[i], Vector3f(float(i), 0.0f, 0.0f), 1.0f, ages.empty() ? 0.0f : ages[i]);
}

std::vector<int> Order(const ParticleBuffer& buffer)
{
    std::vector<int> order;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        order.push_back(int(buffer.velocity[i].x));
    return order;
}
} // namespace

TEST(ParticleSorting, ByDistanceDrawsTheFarthestFirstAndThoseBehindTheCameraLast)
{
    // The camera at the origin looking down -z: depth 3, behind, depth 5, depth 4.
    ParticleBuffer buffer;
    PlaceAt(buffer, {{0, 0, -3}, {0, 0, 2}, {1, 0, -5}, {0, 0, -4}});
    SortParticles(buffer, kParticleSortByDistance, Matrix4x4f::identity);
    EXPECT_EQ(Order(buffer), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(buffer.position[0], Vector3f(1, 0, -5)) << "the particle moved whole";

    // A camera moved to z = 10: the same particles are all in front of it now.
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    ParticleBuffer shifted;
    PlaceAt(shifted, {{0, 0, 2}, {0, 0, -5}});
    SortParticles(shifted, kParticleSortByDistance, moved);
    EXPECT_EQ(Order(shifted), (std::vector<int>{1, 0}));
}

TEST(ParticleSorting, AgeModesPutTheOldestOrTheYoungestOnTop)
{
    struct Case
    {
        uint16_t mode;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {kParticleSortOldestOnTop, {1, 2, 0}},
        {kParticleSortYoungestOnTop, {0, 2, 1}},
        {kParticleSortUnsorted, {0, 1, 2}},
        {9, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        ParticleBuffer buffer;
        PlaceAt(buffer, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {90.0f, 10.0f, 50.0f});
        SortParticles(buffer, c.mode, Matrix4x4f::identity);
        EXPECT_EQ(Order(buffer), c.expected) << c.mode;
    }
}

TEST(ParticleSorting, ALargeSystemSortsThroughTheHeapAndKeepsEveryParticle)
{
    ParticleBuffer buffer;
    std::vector<Vector3f> positions;
    for (int i = 0; i < 1000; ++i)
        positions.push_back(Vector3f(0.0f, 0.0f, -float((i * 37) % 1000) - 1.0f));
    PlaceAt(buffer, positions);
    SortParticles(buffer, kParticleSortByDistance, Matrix4x4f::identity);
    std::vector<bool> seen(1000, false);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        if (i > 0)
        {
            EXPECT_GE(buffer.position[i].z, buffer.position[i - 1].z) << "farthest first, " << i;
        }
        const int original = int(buffer.velocity[i].x);
        EXPECT_EQ(buffer.position[i], positions[size_t(original)]);
        seen[size_t(original)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 1000);
}
