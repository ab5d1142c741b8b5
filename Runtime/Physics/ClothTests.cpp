/*
 * Drives the cloth component through real kit objects with time under the test's control, and
 * checks building, parameters, constraints, blending, draping and the stored form. A cloth's frame
 * has a fixed order: the clock advances, the late update runs, the skinned vertices are handed
 * over, the manager steps, and the read-back writes the result into the buffer that was handed
 * over. Tests of a single stage call the late update, the hand-over or the read-back directly and
 * inspect the kit cloth. Meshes belong to the fixture, which destroys them after the game objects
 * that use them.
 */
#include "Runtime/Physics/Cloth.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Host/PhysicsKit/Cloth.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"

namespace
{
// An n x n grid of the spacing lying in the x-z plane at y = 0, its first row at z = 0.
std::vector<Vector3f> LyingGridPoints(int n, float spacing)
{
    std::vector<Vector3f> points;
    // Rows are the outer loop, so the point at a row and column has the index row * n + column.
    // GridTriangles and the coefficient lists, which are matched by index, count on that layout;
    // the first n points are the row the draping test fixes.
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            points.push_back(Vector3f(column * spacing, 0.0f, row * spacing));
    return points;
}

// An n x n grid of the spacing hanging in the x-y plane from its top row (y = 0), down -y.
std::vector<Vector3f> GridPoints(int n, float spacing)
{
    std::vector<Vector3f> points;
    // The same index layout as the lying grid, turned into another plane. For n = 3 the points 0
    // to 2 are the top edge and point 4 is the centre, at (spacing, -spacing, 0).
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            points.push_back(Vector3f(column * spacing, -row * spacing, 0.0f));
    return points;
}

// Splits each cell of four neighbouring points into two triangles that share the diagonal b-c. For
// n = 3 the first cell has a = 0, b = 1, c = 3, d = 4 and gives (0, 3, 1) and (1, 3, 4); four
// cells make 24 indices. This winding faces +z on the hanging grid and +y on the lying one. With n
// below 2 there is no cell and the list stays empty.
std::vector<uint32_t> GridTriangles(int n)
{
    std::vector<uint32_t> triangles;
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column)
        {
            const uint32_t a = uint32_t(row * n + column), b = a + 1, c = a + uint32_t(n), d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    return triangles;
}

// Owns the fake clocks and the meshes. Tests keep references to meshes and cloths freely, because
// the tear-down is what ends them unless a test destroys one itself.
class ClothTest : public PhysicsTimedTest
{
protected:
    void TearDown() override
    {
        // The game objects go before the meshes, as their renderers still point to them; the base
        // class's tear-down follows once both are gone.
        DestroyRootHierarchies();
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingle(mesh);
        PhysicsTimedTest::TearDown();
    }
    Mesh& MakeMesh(const std::vector<Vector3f>& points, const std::vector<uint32_t>& triangles,
                   int32_t topology = kPrimitiveTriangles)
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        // The list holds pointers, so a reference returned earlier stays valid when a later call
        // makes the list grow.
        m_Meshes.push_back(mesh);
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, topology, 0);
        return *mesh;
    }
    // A game object with the renderer of the mesh and a cloth, built again with the coefficients.
    Cloth& MakeCloth(Mesh& mesh, std::vector<ClothConstrainCoefficients> coefficients = {})
    {
        Kolvi::GameObject& object = CreateGameObject("Cloth", {"Transform", "SkinnedMeshRenderer", "Cloth"});
        object.QueryComponent<SkinnedMeshRenderer>()->SetSharedMesh(&mesh);
        Cloth& cloth = *object.QueryComponent<Cloth>();
        // The coefficients must be in place before Initialize: the build trims a list that is too
        // long and decides from it whether any particle can move. An empty list leaves the
        // particles free.
        cloth.SetCoefficients(std::move(coefficients));
        cloth.Initialize();
        return cloth;
    }
    // The skinned vertices of an unskinned mesh at the frame's scale: its points scaled.
    std::vector<Vector3f> Skinned(const std::vector<Vector3f>& points, float scale = 1.0f)
    {
        std::vector<Vector3f> skinned;
        for (const Vector3f& point : points)
            skinned.push_back(point * scale);
        return skinned;
    }
    // Hands over tightly packed positions without normals. The pointer is const, yet the read-back
    // writes the blended shape into this memory, so the vector must be neither resized nor
    // destroyed before then.
    void Hand(Cloth& cloth, std::vector<Vector3f>& vertices)
    {
        cloth.SetSkinnedTarget(reinterpret_cast<const uint8_t*>(vertices.data()), nullptr, sizeof(Vector3f),
                               int32_t(vertices.size()));
    }
    // One frame of the player: the late update, the hand-over and the cloth hook's step and read-back.
    void ClothFrame(Cloth& cloth, std::vector<Vector3f>& vertices, double seconds = 1.0 / 60.0)
    {
        // The clock has to move before the time manager's update, which turns the difference into
        // the frame's delta; the late update then advances the blend by that delta.
        m_Clock.Advance(seconds);
        m_Time->Update();
        cloth.LateUpdate();
        Hand(cloth, vertices);
        m_Manager->UpdateCloth();
        m_Manager->FinishClothSkinning();
    }

    // Declared before the machine clock, which is constructed from it: members are initialized in
    // the order of their declaration.
    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    std::vector<Mesh*> m_Meshes;
};

TEST_F(ClothTest, AMeshOfOnlyDegenerateTrianglesEndsWithNone)
{
    // Points 0 and 1 weld into one particle, so every triangle repeats a corner.
    Mesh& mesh = MakeMesh({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 2, 3, 4, 4, 4, 0});
    // Call the three distinct places p, q and r: the triangles become (p, p, q), (q, q, r) and (r,
    // r, p). Dropping them must still leave a cloth of three particles, not a failed build.
    Cloth& cloth = MakeCloth(mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetParticleCount(), 3u);
    EXPECT_TRUE(cloth.GetTriangles().empty());
}

TEST_F(ClothTest, OutOfRangeParametersAreClampedWithTheirMessages)
{
    Mesh& mesh = MakeMesh(GridPoints(3, 0.1f), GridTriangles(3));
    Cloth& cloth = MakeCloth(mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Capturing starts after the build, so the counts below come from the setters alone. The four
    // messages looked for differ in their bounds, which lets one capture count each of them once
    // over the whole test.
    LogCapture log;
    cloth.SetSolverFrequency(0);
    EXPECT_EQ(cloth.GetSolverFrequency(), 1u);
    EXPECT_EQ(log.CountMessage("value must be greater than or equal to 1"), 1u);
    EXPECT_EQ(cloth.GetKitCloth()->getSolverFrequency(), 1.0f);
    cloth.SetDamping(2.0f);
    EXPECT_EQ(cloth.GetDamping(), 1.0f);
    cloth.SetFriction(-1.0f);
    EXPECT_EQ(cloth.GetFriction(), 0.0f);
    EXPECT_EQ(log.CountMessage("value must be smaller than or equal to 1"), 1u);
    EXPECT_EQ(log.CountMessage("value must be greater than or equal to 0"), 1u);
    // Zero stiffness means nothing to the fabric: reported, the old value kept.
    cloth.SetStretchingStiffness(0.5f);
    // The 0.5 set just before is the value that must survive, both in the component and in the
    // kit's stretch configuration. This differs from damping and friction above, which move to the
    // nearest bound.
    cloth.SetStretchingStiffness(0.0f);
    EXPECT_EQ(log.CountMessage("value must be greater than 0"), 1u);
    EXPECT_EQ(cloth.GetStretchingStiffness(), 0.5f);
    EXPECT_EQ(cloth.GetKitCloth()->getStretchConfig(physicskit::kClothPhaseVertical).stiffness, 0.5f);
    // A huge frequency is kept; the kit bounds the iterations of a step.
    cloth.SetSolverFrequency(1000000000u);
    // An exact comparison is right here: 1000000000 is 512 x 1953125, and 1953125 fits the 24
    // significant bits of a float.
    EXPECT_EQ(cloth.GetKitCloth()->getSolverFrequency(), 1e9f);
}

TEST_F(ClothTest, SpherePairsAndCapsulesBecomeUniqueSpheresAndCapsuleIndexPairs)
{
    Mesh& mesh = MakeMesh(GridPoints(3, 0.1f), GridTriangles(3));
    SphereCollider& a = Make<SphereCollider>("A");
    SphereCollider& b = Make<SphereCollider>("B");
    CapsuleCollider& c1 = Make<CapsuleCollider>("C1");
    CapsuleCollider& c2 = Make<CapsuleCollider>("C2");
    Cloth& cloth = MakeCloth(mesh);
    struct Case
    {
        const char* name;
        std::vector<ClothSphereColliderPair> pairs;
        std::vector<PPtr<CapsuleCollider>> capsules;
        size_t spheres;
        std::vector<uint32_t> capsulePairs;
    };
    // A pair makes a capsule between its two spheres only if both are there and differ; otherwise
    // one sphere remains. Each capsule collider adds two spheres behind the unique ones, so two
    // spheres and two capsules give the index pairs (0, 1), (2, 3) and (4, 5).
    const Case cases[] = {
        {"second missing", {{&a, PPtr<SphereCollider>()}}, {}, 1, {}},
        {"the same twice", {{&a, &a}}, {}, 1, {}},
        {"two capsules after a pair", {{&a, &b}}, {&c1, &c2}, 2, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        // One cloth serves all the cases, so entries left over from the case before would show in
        // the counts. Initialize is what builds the kit cloth from the new lists.
        cloth.SetSphereColliders(c.pairs);
        cloth.SetCapsuleColliders(c.capsules);
        cloth.Initialize();
        ASSERT_NE(cloth.GetKitCloth(), nullptr) << c.name;
        EXPECT_EQ(cloth.GetUniqueSphereColliders().size(), c.spheres) << c.name;
        EXPECT_EQ(cloth.GetCapsulePairs(), c.capsulePairs) << c.name;
        // In the last case this is 2 + 2 * 2 = 6 spheres, and the next line expects 6 / 2 = 3
        // capsules. The component's own list of unique spheres stays at 2, as it leaves out the
        // capsules' ends.
        EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), c.spheres + 2 * c.capsules.size()) << c.name;
        EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), c.capsulePairs.size() / 2) << c.name;
    }
}

TEST_F(ClothTest, InitializationFailuresLogTheirMessagesAndLeaveNoKitCloth)
{
    LogCapture log;
    // Without a renderer: the message at every attempt.
    Cloth* alone = CreateObject<Cloth>(kMemBaseObject);
    alone->Initialize();
    alone->Initialize();
    EXPECT_EQ(log.CountMessage("Cannot initialize Cloth: Missing SkinnedMeshRenderer component"), 2u);
    EXPECT_EQ(alone->GetKitCloth(), nullptr);
    // Made without a game object, so the tear-down of the hierarchies would not reach it.
    Object::DestroySingle(alone);

    Mesh& grid = MakeMesh(GridPoints(3, 0.1f), GridTriangles(3));
    // A maxDistance of 0 fixes a particle, and the nine entries cover the whole 3 x 3 grid, so
    // nothing is left to simulate.
    Cloth& fixed = MakeCloth(grid, std::vector<ClothConstrainCoefficients>(9, {0.0f, 0.0f}));
    EXPECT_EQ(log.CountMessage("All cloth particles are fixed so the Cloth component is not initialized"), 1u);
    EXPECT_EQ(fixed.GetKitCloth(), nullptr);
    // The renderer is left to skin normally.
    EXPECT_EQ(fixed.GetGameObject().QueryComponent<SkinnedMeshRenderer>()->GetCloth(), nullptr);

    Mesh& lines = MakeMesh(GridPoints(2, 0.1f), {0, 1, 2, 3}, kPrimitiveLines);
    Cloth& unextracted = MakeCloth(lines);
    EXPECT_EQ(log.CountMessage("Cannot initialize Cloth: Unable to extract collision mesh"), 1u);
    EXPECT_EQ(unextracted.GetKitCloth(), nullptr);
    EXPECT_EQ(unextracted.GetGameObject().QueryComponent<SkinnedMeshRenderer>()->GetCloth(), nullptr);

    // NaN points weld and extract, but no fabric is cooked from them.
    std::vector<Vector3f> points = GridPoints(3, 0.1f);
    // Point 4 is the centre of the grid and a corner of six of its eight triangles, so the bad
    // value reaches most of the fabric. Extraction still succeeds, which is why the message is
    // that of the fabric.
    points[4].x = std::numeric_limits<float>::quiet_NaN();
    Cloth& spoilt = MakeCloth(MakeMesh(points, GridTriangles(3)));
    EXPECT_EQ(log.CountMessage("Cannot initialize Cloth: Could not create the cloth fabric"), 1u);
    EXPECT_EQ(spoilt.GetKitCloth(), nullptr);
}

TEST_F(ClothTest, DisablingReleasesAndEnablingRebuildsFadingIn)
{
    Mesh& mesh = MakeMesh(GridPoints(3, 0.1f), GridTriangles(3));
    Cloth& cloth = MakeCloth(mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetEnabled(false);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    cloth.SetEnabled(true);
    EXPECT_NE(cloth.GetKitCloth(), nullptr);
    // At weight 0 a read-back would give the skinned shape alone, so the rebuilt cloth doesn't
    // jump into view at a simulated pose.
    EXPECT_EQ(cloth.GetBlendWeight(), 0.0f);
    EXPECT_TRUE(cloth.IsFirstUpdatePending());
}

TEST_F(ClothTest, TheGeneratorStartsFromSeedOneAndDrawsInTheUnitRange)
{
    ClothRandom random;
    // The exact state words and the first draw pin the sequence itself. A changed seeding or step
    // would show here even if its draws still kept to the range tested below.
    EXPECT_EQ(random.state[0], 1u);
    EXPECT_EQ(random.state[1], 1812433254u);
    EXPECT_EQ(random.state[2], 1900727103u);
    EXPECT_EQ(random.state[3], 3690981084u);
    EXPECT_NEAR(random.Draw(), 0.99968469f, 1e-7f);
    for (int i = 0; i < 1000; ++i)
    {
        const float draw = random.Draw();
        EXPECT_GE(draw, 0.0f);
        // Both ends of the range are accepted, so a user of a draw must not count on it staying
        // below 1.
        EXPECT_LE(draw, 1.0f);
    }
}

TEST_F(ClothTest, FreeCoefficientsAtFullWeightPassNoMotionConstraintsAndClearOld)
{
    const std::vector<Vector3f> points = GridPoints(3, 0.1f);
    Cloth& cloth = MakeCloth(MakeMesh(points, GridTriangles(3)));
    std::vector<Vector3f> vertices = Skinned(points);
    // While fading in the constraints are always passed.
    cloth.SetBlend(0.5f, 1.0f, 0.1f);
    Hand(cloth, vertices);
    EXPECT_EQ(cloth.GetKitCloth()->getNbMotionConstraints(), 9u);
    // The nine constraints of the first hand-over are still in the kit at this point. At full
    // weight free particles need none, and the hand-over has to remove the old ones rather than
    // just pass nothing.
    cloth.SetBlend(1.0f, 1.0f, 0.1f);
    Hand(cloth, vertices);
    EXPECT_EQ(cloth.GetKitCloth()->getNbMotionConstraints(), 0u);
}

TEST_F(ClothTest, AMaxDistanceIsScaledByTheMeanScaleOfTheRenderer)
{
    const std::vector<Vector3f> points = GridPoints(3, 0.1f);
    Mesh& mesh = MakeMesh(points, GridTriangles(3));
    Cloth& cloth = MakeCloth(mesh, std::vector<ClothConstrainCoefficients>(9, {0.5f, kClothFreeDistance}));
    // The object is scaled after the cloth was built, and the vertices are scaled to match. The
    // mean of (2, 2, 2) is 2, so a maxDistance of 0.5 becomes a radius of 1.
    cloth.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    std::vector<Vector3f> vertices = Skinned(points, 2.0f);
    Hand(cloth, vertices);
    std::vector<physicskit::ClothSphere> motion(cloth.GetKitCloth()->getNbMotionConstraints());
    ASSERT_EQ(motion.size(), 9u);
    ASSERT_TRUE(cloth.GetKitCloth()->getMotionConstraints(motion.data()));
    for (const physicskit::ClothSphere& sphere : motion)
        EXPECT_FLOAT_EQ(sphere.radius, 1.0f);
}

TEST_F(ClothTest, ARandomAccelerationOfOneAlongXStaysWithinOneAndLeavesTheOtherAxes)
{
    Cloth& cloth = MakeCloth(MakeMesh(GridPoints(3, 0.1f), GridTriangles(3)));
    cloth.SetRandomAcceleration(Vector3f(1, 0, 0));
    // Each starts at the far end of the range, so the draws can only pull them apart. The final
    // checks need values beyond both -0.5 and 0.5, which a constant or a one-sided acceleration
    // would fail.
    float least = 1.0f, most = -1.0f;
    for (int i = 0; i < 200; ++i)
    {
        // No hand-over or step is needed: the late update already gives the kit cloth its
        // acceleration for the frame.
        m_Clock.Advance(1.0 / 60.0);
        m_Time->Update();
        cloth.LateUpdate();
        const physicskit::Vec3 a = cloth.GetKitCloth()->getExternalAcceleration();
        EXPECT_GE(a.x, -1.0f);
        EXPECT_LE(a.x, 1.0f);
        EXPECT_EQ(a.y, 0.0f);
        EXPECT_EQ(a.z, 0.0f);
        least = std::min(least, a.x);
        most = std::max(most, a.x);
    }
    EXPECT_LT(least, -0.5f);
    EXPECT_GT(most, 0.5f);
}

TEST_F(ClothTest, AReadBackWhileFadingInBlendsTheSimulatedWithTheSkinnedShape)
{
    const std::vector<Vector3f> points = GridPoints(3, 0.1f);
    std::vector<ClothConstrainCoefficients> coefficients(9, {10.0f, kClothFreeDistance});
    for (int i = 0; i < 3; ++i)
        coefficients[size_t(i)].maxDistance = 0.0f;
    Cloth& cloth = MakeCloth(MakeMesh(points, GridTriangles(3)), coefficients);
    std::vector<Vector3f> vertices = Skinned(points);
    // Weight and target are equal, so the blend has nowhere to move and the read-back uses exactly
    // a quarter of the simulation.
    cloth.SetBlend(0.25f, 0.25f, 0.1f);
    Hand(cloth, vertices);
    // The simulated particles are moved away from the skinned shape by hand.
    physicskit::Cloth& kit = *cloth.GetKitCloth();
    const physicskit::ClothParticle* particles = kit.lockParticleData();
    // Copied while the data is locked; the kit's pointer is not used after the unlock.
    std::vector<physicskit::ClothParticle> moved(particles, particles + kit.getNbParticles());
    kit.unlockParticleData();
    for (physicskit::ClothParticle& particle : moved)
        particle.pos.z += 4.0f;
    kit.setParticles(moved.data(), moved.data());
    // Kept because the read-back overwrites the vertices, and the expected blend needs their
    // skinned values.
    const std::vector<Vector3f> skinned = vertices;
    cloth.ReadBackParticles();
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // A vertex finds its particle through the map, since welding can give several vertices one
        // particle. The grid lies at z = 0 and the particles at 4, so each vertex ends at 4 * 0.25
        // + 0 * 0.75 = 1, the fixed row included.
        const Vector3f simulated = FromKit(moved[cloth.GetVertexToParticle()[i]].pos);
        const Vector3f expected = simulated * 0.25f + skinned[i] * 0.75f;
        EXPECT_NEAR(vertices[i].z, expected.z, 1e-5f) << i;
        EXPECT_NEAR(vertices[i].z, 1.0f, 1e-5f) << i;
    }
}

TEST_F(ClothTest, AClothHungFromItsFirstRowDrapesOverASphereWithinItsLimitsTheSameEachRun)
{
    // Twenty points at 0.1 make a side of 1.9, so the ball at x = 0.95 is below the middle of the
    // width, its top at y = -0.3. Falling straight down from the fixed row, the far edge would end
    // 1.9 * sqrt(2) = 2.69 from its skinned place, so the limit of 1.6 matters.
    const int n = 20;
    const float maxDistance = 1.6f;
    const std::vector<Vector3f> points = LyingGridPoints(n, 0.1f);
    std::vector<ClothConstrainCoefficients> coefficients(size_t(n * n), {maxDistance, kClothFreeDistance});
    for (int column = 0; column < n; ++column)
        coefficients[size_t(column)].maxDistance = 0.0f;
    Mesh& mesh = MakeMesh(points, GridTriangles(n));
    SphereCollider& sphere = Make<SphereCollider>("Ball");
    sphere.SetRadius(0.3f);
    sphere.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.95f, -0.6f, 0.8f));

    const auto run = [&]() {
        // Each run sees the same frame times.
        m_Clock.Set(10.0);
        m_Time->ResetTime(true);
        Cloth& cloth = MakeCloth(mesh, coefficients);
        cloth.SetSphereColliders({{&sphere, PPtr<SphereCollider>()}});
        cloth.SetSolverFrequency(480);
        cloth.SetDamping(0.1f);
        // MakeCloth has already built the cloth without the ball, so it is built again with the
        // collider and the solver settings. At a frequency of 480 a frame of 1/60 s gets 8
        // iterations.
        cloth.Initialize();
        EXPECT_NE(cloth.GetKitCloth(), nullptr);
        std::vector<Vector3f> vertices;
        for (int frame = 0; frame < 120; ++frame)
        {
            // Filled anew each frame, because the last read-back left the simulated shape in the
            // buffer. Handing that over would make the cloth its own animation target, and its
            // limits would drift along with it.
            vertices = Skinned(points);
            ClothFrame(cloth, vertices);
        }
        // The cloth must be gone before the next run, and before the hook below, which drops the
        // scene only when no cloth is left.
        DestroyGameObjectHierarchy(cloth.GetGameObject());
        return vertices;
    };
    const std::vector<Vector3f> first = run();
    // The cloth scene goes in the first hook without a cloth.
    ASSERT_NE(GetExistingClothScene(), nullptr);
    m_Manager->UpdateCloth();
    EXPECT_EQ(GetExistingClothScene(), nullptr);
    const std::vector<Vector3f> second = run();
    // Compared without a tolerance: equal inputs and a scene made anew must lead to the same
    // floats.
    EXPECT_EQ(first, second);

    const Vector3f centre(0.95f, -0.6f, 0.8f);
    float lowest = 0.0f;
    for (size_t i = 0; i < first.size(); ++i)
    {
        // The first row has a maxDistance of 0 and must stay exactly at its skinned points, while
        // the checks after it allow for the solver's error: 0.001 on the limit and 0.01 on the
        // ball's surface.
        if (i < size_t(n))
        {
            EXPECT_EQ(first[i], points[i]) << i;
        }
        EXPECT_LE(Magnitude(first[i] - points[i]), maxDistance + 1e-3f) << i;
        EXPECT_GE(Magnitude(first[i] - centre), 0.3f - 0.01f) << i;
        lowest = std::min(lowest, first[i].y);
    }
    // The ball's lowest point is at -0.9, so some of the cloth must hang below it and not just
    // rest on top.
    EXPECT_LT(lowest, -1.0f);
    const std::vector<uint32_t> triangles = GridTriangles(n);
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        for (int e = 0; e < 3; ++e)
        {
            // The remainder closes the triangle: e = 0, 1, 2 gives the edges 0-1, 1-2 and 2-0. An
            // edge along the grid rests at 0.1 and may be off by 0.01, a diagonal rests at 0.141
            // and may be off by 0.014.
            const uint32_t a = triangles[t + size_t(e)], b = triangles[t + size_t((e + 1) % 3)];
            const float rest = Magnitude(points[a] - points[b]);
            EXPECT_NEAR(Magnitude(first[a] - first[b]), rest, 0.1f * rest) << a << "-" << b;
        }
    }
}

TEST_F(ClothTest, CoefficientsAndVertexBuffersOfTheWrongSizeAreBoundedNeverReadPast)
{
    const std::vector<Vector3f> points = GridPoints(3, 0.1f);
    // Stored with more coefficients than particles: the build trims them to one a particle.
    Cloth& cloth = MakeCloth(MakeMesh(points, GridTriangles(3)),
                             std::vector<ClothConstrainCoefficients>(40, {0.2f, kClothFreeDistance}));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetCoefficients().size(), 9u);
    // Fewer afterwards: the particles past them count as free.
    cloth.SetCoefficients(std::vector<ClothConstrainCoefficients>(2, {0.2f, kClothFreeDistance}));
    std::vector<Vector3f> vertices = Skinned(points);
    Hand(cloth, vertices);
    std::vector<physicskit::ClothSphere> motion(cloth.GetKitCloth()->getNbMotionConstraints());
    ASSERT_EQ(motion.size(), 9u);
    cloth.GetKitCloth()->getMotionConstraints(motion.data());
    EXPECT_FLOAT_EQ(motion[0].radius, 0.2f);
    EXPECT_EQ(motion[8].radius, kClothFreeDistance);
    // A buffer shorter than the mesh, or a stride shorter than a position, is not taken.
    cloth.SetCoefficients(std::vector<ClothConstrainCoefficients>(9, {0.3f, kClothFreeDistance}));
    // The coefficients now say 0.3 while the kit still holds constraints of 0.2 from the last good
    // hand-over. A radius that stays at 0.2 therefore shows that the bad buffer was refused before
    // any constraint was written.
    std::vector<Vector3f> shorter(points.begin(), points.begin() + 4);
    Hand(cloth, shorter);
    cloth.GetKitCloth()->getMotionConstraints(motion.data());
    EXPECT_FLOAT_EQ(motion[0].radius, 0.2f);
    // Here the count of 9 is right and the stride is not: 4 bytes cannot hold a position of three
    // floats.
    cloth.SetSkinnedTarget(reinterpret_cast<const uint8_t*>(vertices.data()), nullptr, 4, 9);
    cloth.GetKitCloth()->getMotionConstraints(motion.data());
    EXPECT_FLOAT_EQ(motion[0].radius, 0.2f);
    // Nothing was remembered from them, so a read-back writes nothing into them.
    cloth.ReadBackParticles();
    EXPECT_EQ(shorter, std::vector<Vector3f>(points.begin(), points.begin() + 4));
}

TEST_F(ClothTest, ReplacingTheRenderersMeshEmptiesTheCoefficientsAtTheRebuild)
{
    const std::vector<Vector3f> points = GridPoints(3, 0.1f);
    Cloth& cloth = MakeCloth(MakeMesh(points, GridTriangles(3)),
                             std::vector<ClothConstrainCoefficients>(9, {0.2f, kClothFreeDistance}));
    ASSERT_EQ(cloth.GetCoefficients().size(), 9u);
    // Coefficients go by index, so the old nine would land on other points: index 3 starts the
    // second row of a 3 x 3 grid but ends the first row of a 4 x 4 one.
    cloth.GetGameObject().QueryComponent<SkinnedMeshRenderer>()->SetSharedMesh(
        &MakeMesh(GridPoints(4, 0.1f), GridTriangles(4)));
    std::vector<Vector3f> vertices = Skinned(GridPoints(4, 0.1f));
    // The hand-over sees the other mesh and builds again, from free coefficients.
    Hand(cloth, vertices);
    ASSERT_EQ(cloth.GetCoefficients().size(), 16u);
    for (const ClothConstrainCoefficients& coefficient : cloth.GetCoefficients())
        EXPECT_EQ(coefficient.maxDistance, kClothFreeDistance);
}

TEST_F(ClothTest, ABlendDurationOfZeroJumpsToTheTargetAtTheNextUpdate)
{
    Cloth& cloth = MakeCloth(MakeMesh(GridPoints(3, 0.1f), GridTriangles(3)));
    cloth.SetBlend(0.0f, 1.0f, 0.0f);
    m_Clock.Advance(0.001);
    m_Time->Update();
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetBlendWeight(), 1.0f);
    // With a duration the weight moves by the frame's share of it.
    cloth.SetBlend(0.0f, 1.0f, 0.1f);
    // Half the duration passes, so the weight should come to about 0.05 / 0.1 = 0.5. The check
    // takes the delta from the time manager, as that is the one the late update sees.
    m_Clock.Advance(0.05);
    m_Time->Update();
    cloth.LateUpdate();
    EXPECT_NEAR(cloth.GetBlendWeight(), m_Time->GetDeltaTime() / 0.1f, 1e-5f);
}

TEST_F(ClothTest, WithoutNormalsTheSeparationConstraintsAreClearedAndNoNormalsWritten)
{
    const std::vector<Vector3f> points = GridPoints(3, 0.1f);
    Cloth& cloth = MakeCloth(MakeMesh(points, GridTriangles(3)),
                             std::vector<ClothConstrainCoefficients>(9, {0.05f, 0.05f}));
    // Interleaved position and normal; the normals handed over face -z, the triangles +z.
    std::vector<Vector3f> interleaved;
    for (const Vector3f& point : points)
        interleaved.insert(interleaved.end(), {point, Vector3f(0, 0, -1)});
    const auto* bytes = reinterpret_cast<const uint8_t*>(interleaved.data());
    // Both pointers share a stride of two vectors; the normals start one vector after the
    // positions.
    cloth.SetSkinnedTarget(bytes, bytes + sizeof(Vector3f), 2 * sizeof(Vector3f), 9);
    physicskit::Cloth& kit = *cloth.GetKitCloth();
    std::vector<physicskit::ClothSphere> separation(kit.getNbSeparationConstraints());
    ASSERT_EQ(separation.size(), 9u);
    kit.getSeparationConstraints(separation.data());
    // The sphere sits behind the surface by its distance plus its radius (2 x maxDistance, less
    // than the mesh's extents).
    EXPECT_NEAR(separation[4].pos.z, points[4].z + (0.05f + 0.1f), 1e-5f);
    // The radius is 2 * 0.05 = 0.1 and the centre lies 0.05 + 0.1 = 0.15 from the point, against
    // the handed-over normal of -z and so towards +z.
    EXPECT_NEAR(separation[4].radius, 0.1f, 1e-6f);
    cloth.ReadBackParticles();
    // Vertex 4 has its normal at element 2 * 4 + 1 = 9. It was handed over as -1 and turns to +1,
    // the side the triangles face.
    EXPECT_NEAR(interleaved[9].z, 1.0f, 1e-5f) << "normals recomputed from the particles";

    std::vector<Vector3f> positionsOnly = Skinned(points);
    Hand(cloth, positionsOnly);
    EXPECT_EQ(kit.getNbSeparationConstraints(), 0u);
    // The second hand-over replaced the target, so this read-back must not write through the
    // pointers of the first one, normals included.
    std::vector<Vector3f> before = interleaved;
    cloth.ReadBackParticles();
    EXPECT_EQ(interleaved, before);
}

TEST_F(ClothTest, TheStoredFormListsItsFieldsInOrderAndRoundTripsTheirValues)
{
    SphereCollider& a = Make<SphereCollider>("A");
    SphereCollider& b = Make<SphereCollider>("B");
    CapsuleCollider& capsule = Make<CapsuleCollider>("C");
    Cloth* written = CreateObject<Cloth>(kMemBaseObject);
    const TypeTree tree = TreeOf(*written);
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    // Names and order are both checked, as together they are the stored layout; inserting or
    // moving a field changes the data written.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_GameObject", "m_Enabled", "m_StretchingStiffness", "m_BendingStiffness", "m_UseTethers",
                         "m_UseGravity", "m_Damping", "m_ExternalAcceleration", "m_RandomAcceleration",
                         "m_WorldVelocityScale", "m_WorldAccelerationScale", "m_Friction", "m_CollisionMassScale",
                         "m_UseContinuousCollision", "m_UseVirtualParticles", "m_SolverFrequency", "m_SleepThreshold",
                         "m_Coefficients", "m_CapsuleColliders", "m_SphereColliders"}));
    EXPECT_STREQ(tree.Root().FindChildByPath("m_SolverFrequency").Type(), "unsigned int");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ExternalAcceleration").Type(), "Vector3f");

    written->SetBendingStiffness(0.25f);
    written->SetDamping(0.5f);
    written->SetRandomAcceleration(Vector3f(1, 2, 3));
    written->SetSolverFrequency(300);
    written->SetCoefficients({{0.5f, 0.25f}, {kClothFreeDistance, kClothFreeDistance}});
    written->SetCapsuleColliders({&capsule});
    written->SetSphereColliders({{&a, &b}});
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written);
    Cloth* read = CreateObject<Cloth>(kMemBaseObject);
    // The count of bytes read must match what was written, so no field is skipped or read at
    // another width.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(*read, bytes), bytes.size());
    EXPECT_EQ(read->GetBendingStiffness(), 0.25f);
    EXPECT_EQ(read->GetDamping(), 0.5f);
    EXPECT_EQ(read->GetRandomAcceleration(), Vector3f(1, 2, 3));
    EXPECT_EQ(read->GetSolverFrequency(), 300u);
    ASSERT_EQ(read->GetCoefficients().size(), 2u);
    EXPECT_EQ(read->GetCoefficients()[0].collisionSphereDistance, 0.25f);
    EXPECT_EQ(read->GetCoefficients()[1].maxDistance, kClothFreeDistance);
    // Writing the copy again covers the fields that have no check of their own, the collider
    // references among them.
    EXPECT_EQ(WriteObjectBytes(*read), bytes);
    Object::DestroySingle(written);
    Object::DestroySingle(read);
}
} // namespace
