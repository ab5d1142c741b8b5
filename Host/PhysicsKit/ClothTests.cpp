/*
 * Cooks small triangle grids into fabrics, simulates cloths made from them and checks the
 * resulting particles, constraints and refusals. Fabric and cloth are built from the same particle
 * array, so an index means the same point in the grid, the fabric's edges and tethers, and the
 * simulated cloth. A test that makes a cloth then lets go of its own fabric reference, and the
 * cloth keeps the fabric alive. Simulated positions are read between a lock and an unlock, with no
 * step in between.
 */
#include "Host/PhysicsKit/Cloth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Host/PhysicsKit/KitTestSupport.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
// An n x n grid of spacing s in the x-z plane at height 0, its first row (z = 0) fixed.
struct Grid
{
    // Row by row: the particle at (row, column) has index row * n + column, so the first n are the
    // row at z = 0.
    std::vector<ClothParticle> particles;
    std::vector<uint16_t> triangles;
};

// Indices are 16-bit, so n may be at most 256 (256 x 256 = 65536 particles, last index 65535).
// Without the fixed row every particle has weight 1 and nothing holds the sheet up.
Grid MakeGrid(int n, float spacing, bool fixFirstRow = true)
{
    Grid grid;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            grid.particles.push_back(
                {{column * spacing, 0.0f, row * spacing}, fixFirstRow && row == 0 ? 0.0f : 1.0f});
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column)
        {
            // The cell's corners: a and b on this row, c and d on the next. With n = 4, row 1,
            // column 2 they are 6, 7, 10 and 11.
            const uint16_t a = uint16_t(row * n + column), b = uint16_t(a + 1), c = uint16_t(a + n),
                           d = uint16_t(a + n + 1);
            // Both triangles have the same winding (normals up y) and share the edge b-c, which
            // makes a and d the opposite corners that bend against each other.
            grid.triangles.insert(grid.triangles.end(), {a, c, b, b, c, d});
        }
    return grid;
}

float Apart(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class ClothKitTest : public KitSceneTest
{
protected:
    // The description only points into the grid's vectors, so the grid must outlive the call. A
    // MakeGrid sheet is flat and the default gravity is perpendicular to it, so all its edges cook
    // as horizontal.
    ClothFabric* Cook(const Grid& grid, const Vec3& gravity = {0.0f, -9.81f, 0.0f})
    {
        ClothMeshDesc desc;
        desc.points = grid.particles.data();
        desc.pointCount = uint32_t(grid.particles.size());
        desc.triangles = grid.triangles.data();
        desc.triangleCount = uint32_t(grid.triangles.size() / 3);
        return ClothFabricCreate(*m_Physics, desc, gravity, true);
    }
    // The grid hung from its first row: 2 s at 60 Hz under gravity, the particles afterwards.
    std::vector<ClothParticle> Hang(const Grid& grid, const std::vector<ClothSphere>& spheres)
    {
        ClothFabric* fabric = Cook(grid);
        EXPECT_NE(fabric, nullptr);
        Cloth* cloth = m_Physics->createCloth(At(0.0f, 0.0f, 0.0f), *fabric, grid.particles.data(), kClothSweptContact);
        fabric->release();
        // Four iterations a step: 240 x 1/60.
        cloth->setSolverFrequency(240.0f);
        cloth->setFrictionCoefficient(0.5f);
        cloth->setCollisionSpheres(spheres.data(), uint32_t(spheres.size()));
        m_Scene->addActor(*cloth);
        Step(120, 1.0f / 60.0f);
        const ClothParticle* particles = cloth->lockParticleData();
        // Copied out while locked, because the pointer leads into the cloth, which is released
        // below.
        std::vector<ClothParticle> result(particles, particles + cloth->getNbParticles());
        cloth->unlockParticleData();
        cloth->release();
        return result;
    }
};

TEST_F(ClothKitTest, AGridHungFromItsFirstRowKeepsTheRowItsEdgesAndStaysOutOfTheSphere)
{
    const Grid grid = MakeGrid(20, 0.1f);
    // A sphere in the way of the falling cloth; damping lets it come to rest.
    const std::vector<ClothSphere> spheres{{{0.95f, -0.6f, 0.8f}, 0.3f}};
    ClothFabric* fabric = Cook(grid);
    ASSERT_NE(fabric, nullptr);
    Cloth* cloth = m_Physics->createCloth(At(0.0f, 0.0f, 0.0f), *fabric, grid.particles.data(), kClothSweptContact);
    fabric->release();
    ASSERT_NE(cloth, nullptr);
    // Eight iterations for each 1/60 s step.
    cloth->setSolverFrequency(480.0f);
    // A tenth of the velocity goes every 1/60 s, which leaves about 0.2% of it after a second (0.9
    // to the power 60).
    cloth->setDampingCoefficient({0.1f, 0.1f, 0.1f});
    cloth->setCollisionSpheres(spheres.data(), 1);
    ASSERT_TRUE(m_Scene->addActor(*cloth));
    EXPECT_EQ(m_Scene->getNbActors(kActorTypeCloth), 1u);
    Step(120, 1.0f / 60.0f);

    const ClothParticle* particles = cloth->lockParticleData();
    ASSERT_NE(particles, nullptr);
    // A second lock yields null and leaves the first one in force, so the pointer above stays
    // usable.
    EXPECT_EQ(cloth->lockParticleData(), nullptr);
    float lowest = 0.0f;
    for (size_t i = 0; i < grid.particles.size(); ++i)
    {
        // Indices 0 to 19 are the fixed row. Weight 0 means no movement at all, hence the exact
        // comparison.
        if (i < 20)
        {
            EXPECT_EQ(particles[i].pos, grid.particles[i].pos) << i;
        }
        EXPECT_GE(Apart(particles[i].pos, spheres[0].pos), spheres[0].radius - 0.01f) << i;
        lowest = std::min(lowest, particles[i].pos.y);
    }
    // It hangs: the last row is well below the fixed one.
    EXPECT_LT(lowest, -1.5f);
    const ClothFabric& cooked = *cloth->getFabric();
    for (ClothFabricPhaseType type : {kClothPhaseVertical, kClothPhaseHorizontal})
        for (const ClothFabric::Edge& edge : cooked.phase(type))
        {
            const float length = Apart(particles[edge.a].pos, particles[edge.b].pos);
            // A 0.1 edge may end between 0.09 and 0.11. Bending pairs are left out, since their
            // stiffness is 0 by default.
            EXPECT_NEAR(length, edge.restLength, 0.1f * edge.restLength) << edge.a << "-" << edge.b;
        }
    cloth->unlockParticleData();
    cloth->release();
    EXPECT_EQ(m_Scene->getNbActors(kActorTypeCloth), 0u);
}

TEST_F(ClothKitTest, TheFabricSplitsEdgesByGravityBendsAcrossSharedEdgesAndTethersToTheFixedRow)
{
    // Two triangles of a unit square hung in the x-y plane, gravity down y, corner 0 fixed.
    Grid square;
    square.particles = {{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 1.0f}, {{0, -1, 0}, 1.0f}, {{1, -1, 0}, 1.0f}};
    square.triangles = {0, 2, 1, 1, 2, 3};
    ClothFabric* fabric = Cook(square);
    ASSERT_NE(fabric, nullptr);
    // Vertical: 0-2, 1-3 and the diagonal 1-2 (45 degrees); horizontal: 0-1, 2-3; bending: 0-3.
    EXPECT_EQ(fabric->phase(kClothPhaseVertical).size(), 3u);
    EXPECT_EQ(fabric->phase(kClothPhaseHorizontal).size(), 2u);
    ASSERT_EQ(fabric->phase(kClothPhaseBending).size(), 1u);
    EXPECT_EQ(fabric->phase(kClothPhaseBending)[0].a, 0u);
    EXPECT_EQ(fabric->phase(kClothPhaseBending)[0].b, 3u);
    EXPECT_FLOAT_EQ(fabric->phase(kClothPhaseBending)[0].restLength, std::sqrt(2.0f));
    // Particle 3 reaches the fixed corner along two unit edges.
    EXPECT_EQ(fabric->tethers()[3].anchor, 0u);
    // The length follows the mesh edges (3-1-0 or 3-2-0); the straight line to the corner would be
    // only about 1.414.
    EXPECT_FLOAT_EQ(fabric->tethers()[3].length, 2.0f);
    EXPECT_EQ(fabric->tethers()[0].anchor, 0u);
    fabric->release();
}

TEST_F(ClothKitTest, TwoRunsOfTheSameClothEndBitIdentical)
{
    const Grid grid = MakeGrid(12, 0.1f);
    const std::vector<ClothSphere> spheres{{{0.5f, -0.6f, 0.3f}, 0.25f}, {{0.2f, -0.9f, 0.5f}, 0.15f}};
    // Each run cooks its own fabric and releases its cloth, so the second starts from the same
    // scene contents as the first.
    const std::vector<ClothParticle> first = Hang(grid, spheres);
    const std::vector<ClothParticle> second = Hang(grid, spheres);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].pos, second[i].pos) << i;
}

TEST_F(ClothKitTest, MotionConstraintsHoldEveryParticleWithinItsSphere)
{
    // No particle is fixed here, so the motion spheres alone stop the fall; half a second of free
    // fall would be about 1.2.
    const Grid grid = MakeGrid(6, 0.2f, false);
    ClothFabric* fabric = Cook(grid);
    Cloth* cloth = m_Physics->createCloth(At(0.0f, 0.0f, 0.0f), *fabric, grid.particles.data());
    fabric->release();
    std::vector<ClothSphere> constraints;
    for (const ClothParticle& particle : grid.particles)
        constraints.push_back({particle.pos, 0.05f});
    cloth->setMotionConstraints(constraints.data());
    m_Scene->addActor(*cloth);
    Step(30, 1.0f / 60.0f);
    const ClothParticle* particles = cloth->lockParticleData();
    for (size_t i = 0; i < grid.particles.size(); ++i)
    {
        EXPECT_LE(Apart(particles[i].pos, grid.particles[i].pos), 0.05f + 1e-5f) << i;
        // Gravity pulled it to the bottom of its sphere.
        EXPECT_LT(particles[i].pos.y, -0.049f) << i;
    }
    cloth->unlockParticleData();
    // One entry for each of the 6 x 6 particles; the getter is given no size, so the array must be
    // large enough.
    ClothSphere read[36];
    EXPECT_TRUE(cloth->getMotionConstraints(read));
    cloth->setMotionConstraints(nullptr);
    EXPECT_EQ(cloth->getNbMotionConstraints(), 0u);
}

TEST_F(ClothKitTest, BadInputIsRefusedWithOneReportAndAHugeSolverFrequencyStaysBounded)
{
    Grid grid = MakeGrid(3, 0.1f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the NaN case makes its
        // own value instead of using the local one.
        void (*spoil)(Grid&);
    };
    const Case cases[] = {
        {"a NaN point", [](Grid& g) { g.particles[4].pos.y = std::numeric_limits<float>::quiet_NaN(); }},
        {"a negative weight", [](Grid& g) { g.particles[4].invWeight = -1.0f; }},
        {"an index out of range", [](Grid& g) { g.triangles[5] = 9; }},
        {"no particles", [](Grid& g) { g.particles.clear(); }},
    };
    for (const Case& c : cases)
    {
        // Each case spoils a fresh copy, so one defect at a time reaches the cook. Index 9 is the
        // first one out of range for nine particles.
        Grid spoilt = grid;
        c.spoil(spoilt);
        m_Errors.reports.clear();
        EXPECT_EQ(Cook(spoilt), nullptr) << c.name;
        EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u) << c.name;
    }

    ClothFabric* fabric = Cook(grid);
    ASSERT_NE(fabric, nullptr);
    // The fabric is already cooked from good points, so this refusal comes from createCloth's own
    // check of the particles.
    grid.particles[2].pos.x = nan;
    m_Errors.reports.clear();
    EXPECT_EQ(m_Physics->createCloth(At(0, 0, 0), *fabric, grid.particles.data()), nullptr);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    grid.particles[2].pos.x = 0.2f;
    Cloth* cloth = m_Physics->createCloth(At(0, 0, 0), *fabric, grid.particles.data());
    fabric->release();
    ASSERT_NE(cloth, nullptr);
    m_Scene->addActor(*cloth);

    m_Errors.reports.clear();
    const ClothSphere badSphere{{nan, 0, 0}, 1.0f};
    cloth->setCollisionSpheres(&badSphere, 1);
    cloth->addCollisionCapsule(0, 1);
    cloth->setSolverFrequency(nan);
    // One report each: the NaN sphere, a capsule whose indices have no spheres to refer to, and
    // the NaN frequency.
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 3u);
    EXPECT_EQ(cloth->getNbCollisionSpheres(), 0u);

    // At 1/60 s this asks for some 16.7 million iterations; kMaxClothIterationsPerStep holds a
    // step to 64, while the getter still returns the value as set.
    cloth->setSolverFrequency(1e9f);
    EXPECT_EQ(cloth->getSolverFrequency(), 1e9f);
    Step(2, 1.0f / 60.0f);
    const ClothParticle* particles = cloth->lockParticleData();
    for (uint32_t i = 0; i < cloth->getNbParticles(); ++i)
        EXPECT_TRUE(particles[i].pos.isFinite()) << i;
    cloth->unlockParticleData();
}

TEST_F(ClothKitTest, ASleepingClothStaysWhereItIsUntilWoken)
{
    const Grid grid = MakeGrid(4, 0.1f);
    ClothFabric* fabric = Cook(grid);
    Cloth* cloth = m_Physics->createCloth(At(0, 0, 0), *fabric, grid.particles.data());
    fabric->release();
    m_Scene->addActor(*cloth);
    cloth->putToSleep();
    Step(10, 1.0f / 60.0f);
    const ClothParticle* particles = cloth->lockParticleData();
    for (size_t i = 0; i < grid.particles.size(); ++i)
        EXPECT_EQ(particles[i].pos, grid.particles[i].pos);
    cloth->unlockParticleData();
    cloth->wakeUp();
    Step(1, 1.0f / 60.0f);
    // Particle 15 is the last corner of the 4 x 4 grid, a free one, so a single step awake is
    // enough to lower it.
    EXPECT_LT(cloth->lockParticleData()[15].pos.y, 0.0f);
    cloth->unlockParticleData();
}
} // namespace
} // namespace physicskit
