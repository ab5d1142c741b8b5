// Light probes over the content writer's unit cube: the walk inside, outside and inward from an
// outer cell, the blend, the sweep equations, untrusted indices, the probe-set look-ups, the
// real-time coefficients and the stored form.
#include "Runtime/Lighting/LightProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Content/LightProbeLatticeWriter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The unit cube of the lattice writer.
constexpr int32_t kUnitCubeProbeCount = 8;
// The tests rely on the inner cells being stored before the outer ones: a found index below 6
// means inside the hull, and 6 or more means outside.
constexpr int32_t kUnitCubeInnerCellCount = 6;
// Six sides of the cube, each split into two triangles, with one open cell per triangle.
constexpr int32_t kUnitCubeOuterCellCount = 12;

// Each test reads its own probes from the content writer's bytes, so it may damage them freely.
class LightProbesTest : public ::testing::Test
{
protected:
    // The destructor body runs before m_Environment is destroyed, so the objects go while their
    // class is still registered.
    ~LightProbesTest() override { DestroyAllLiveObjects(); }

    // Every call creates and reads a new object; changes made to one cube don't show in the next.
    static LightProbes& Cube()
    {
        LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
        ReadObjectBytes<ReadTransfer>(probes, EncodeLightProbeLattice("Cube", 1));
        return probes;
    }
    // Returns the live vector, so edits through it change what the next search walks over.
    static std::vector<Tetrahedron>& Cells(LightProbes& probes) { return probes.m_Data.m_Tetrahedralization.m_Tetrahedra; }
    // An outer cell is recognised by its negative fourth index, not by its place in the vector.
    // The answer is -1 when there is none, which callers must check before indexing.
    static int32_t FirstOuterCell(LightProbes& probes)
    {
        const std::vector<Tetrahedron>& cells = Cells(probes);
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].indices[3] < 0)
                return int32_t(i);
        return -1;
    }
    static void ExpectBlack(const SphericalHarmonicsL2& sh)
    {
        for (const float value : sh.sh)
            EXPECT_EQ(value, 0.0f);
    }

    ObjectModelEnvironment m_Environment{&RegisterLightProbesClass};
};

// Gathers the in-out hint and the outputs of one interpolation, so a test can look at them
// together.
struct Lookup
{
    int32_t hint = -1;
    float weights[4] = {};
    float hull = 0;
    SphericalHarmonicsL2 sh;
};

// The hint is passed by value and copied into the result, because the lookup overwrites it with
// the cell found. The scale matters only once real-time coefficients are set.
Lookup Interpolate(const LightProbes& probes, const Vector3f& position, int32_t hint = -1, float scale = 1.0f)
{
    Lookup lookup;
    lookup.hint = hint;
    probes.GetInterpolatedProbe(position, lookup.hint, lookup.weights, lookup.hull, lookup.sh, scale);
    return lookup;
}

TEST_F(LightProbesTest, TheCubeReadsWithItsCellsRaysSetsAndCoefficients)
{
    LightProbes& probes = Cube();
    EXPECT_STREQ(probes.GetName(), "Cube");
    EXPECT_EQ(probes.m_Data.GetPositionCount(), uint32_t(kUnitCubeProbeCount));
    EXPECT_EQ(Cells(probes).size(), size_t(kUnitCubeInnerCellCount + kUnitCubeOuterCellCount));
    EXPECT_EQ(probes.m_Data.m_Tetrahedralization.m_HullRays.size(), size_t(kUnitCubeProbeCount));
    EXPECT_EQ(probes.m_BakedCoefficients.size(), size_t(kUnitCubeProbeCount));
    // One set covers the cube's eight probes; the other is the loose set kept out of the
    // tetrahedra.
    EXPECT_EQ(probes.m_Data.m_ProbeSets.size(), 2u);
    // Written back, the bytes are the content writer's: the stored layout is pinned.
    const std::vector<uint8_t> bytes = EncodeLightProbeLattice("Cube", 1);
    EXPECT_EQ(WriteObjectBytes(probes), bytes);

    const TypeTree tree = TreeOf(probes);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Data.m_Tetrahedralization.m_Tetrahedra").Type(), "vector");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Data.m_NonTetrahedralizedProbeSetIndexMap").Type(), "map");
    // The type tree tells the helper where each value starts and how wide it is, so the bytes can
    // be turned around field by field.
    const std::vector<uint8_t> swapped = OtherByteOrder(tree, bytes);
    // If swapping changed nothing, the two reads below would pass without having converted a
    // single value.
    ASSERT_NE(swapped, bytes);
    LightProbes& fromSwapped = *CreateObject<LightProbes>(kMemBaseObject);
    EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(fromSwapped, swapped), bytes.size());
    EXPECT_EQ(WriteObjectBytes(fromSwapped), bytes);
    LightProbes& checked = *CreateObject<LightProbes>(kMemBaseObject);
    // The checked read is driven by the tree as well as by the swap flag, and must end at the same
    // object as the direct read above.
    ReadObjectBytes<CheckedReadTransfer>(checked, swapped, kTransferSwapEndian, nullptr, &tree);
    EXPECT_EQ(WriteObjectBytes(checked), bytes);
}

TEST_F(LightProbesTest, APointInsideBlendsTheProbesOfItsTetrahedronByWeightsSummingToOne)
{
    const LightProbes& probes = Cube();
    // The last point lies on the hull's own face x = 1 and must still be found in an inner cell,
    // not in the outer one touching it.
    const Vector3f points[] = {{0.2f, 0.3f, 0.4f}, {0.9f, 0.1f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.05f, 0.95f, 0.6f},
                               {1.0f, 0.5f, 0.25f}};
    for (const Vector3f& point : points)
    {
        SCOPED_TRACE(testing::Message() << point.x << " " << point.y << " " << point.z);
        const Lookup lookup = Interpolate(probes, point);
        ASSERT_GE(lookup.hint, 0);
        ASSERT_LT(lookup.hint, kUnitCubeInnerCellCount);
        float sum = 0;
        for (const float weight : lookup.weights)
        {
            // A point on a face has a weight of zero there, which rounding may push slightly
            // below, hence the small negative allowance.
            EXPECT_GE(weight, -1e-6f);
            sum += weight;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
        // Barycentric weights reproduce the probes' linear light exactly.
        const float expected = LightProbeLatticeLight(point.x, point.y, point.z);
        for (int channel = 0; channel < 3; ++channel)
        {
            // The light sits in coefficient 0 of each channel. The stored higher ones are zero,
            // and a weighted sum of zeros stays exactly zero, so they are compared without
            // tolerance.
            EXPECT_NEAR(lookup.sh.Get(channel, 0), expected, 1e-4f);
            for (int coefficient = 1; coefficient < 9; ++coefficient)
                EXPECT_EQ(lookup.sh.Get(channel, coefficient), 0.0f);
        }
    }
}

TEST_F(LightProbesTest, ALatticeOfCubesJoinsItsCellsFaceToFaceAndBlendsFromAnyStart)
{
    LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
    // Three cubes along each edge need four probes along each edge: 4 x 4 x 4 = 64 positions.
    ReadObjectBytes<ReadTransfer>(probes, EncodeLightProbeLattice("Lattice", 3));
    ASSERT_EQ(probes.m_Data.GetPositionCount(), 64u);
    const std::vector<Tetrahedron>& cells = Cells(probes);
    // 27 cubes of 6 tetrahedra make 162 inner cells; 6 sides of 9 squares with 2 triangles each
    // make 108 outer ones, 270 together.
    ASSERT_EQ(cells.size(), size_t(27 * 6 + 6 * 9 * 2));
    // Every inner face leads to a cell that leads back.
    for (size_t i = 0; i < cells.size(); ++i)
        for (const int32_t neighbor : cells[i].neighbors)
        {
            ASSERT_GE(neighbor, 0);
            ASSERT_LT(size_t(neighbor), cells.size());
            // The way back may be in any of the four slots, so the whole list is searched. The
            // loop visits the outer cells too, whose neighbours must form the same two-way links.
            const auto& back = cells[size_t(neighbor)].neighbors;
            EXPECT_NE(std::find(std::begin(back), std::end(back), int32_t(i)), std::end(back)) << i;
        }
    const Vector3f point(0.8f, 0.15f, 0.55f);
    // 170 is past the 162 inner cells, so with the inner cells stored first that walk begins in an
    // outer cell and has to come inward.
    for (const int32_t hint : {0, 40, 170})
    {
        const Lookup lookup = Interpolate(probes, point, hint);
        ASSERT_GE(lookup.hint, 0);
        // A non-negative fourth index shows that the walk ended in a real tetrahedron, whichever
        // cell it started from.
        EXPECT_GE(cells[size_t(lookup.hint)].indices[3], 0);
        EXPECT_NEAR(lookup.sh.Get(2, 0), LightProbeLatticeLight(point.x, point.y, point.z), 1e-4f) << hint;
    }
}

TEST_F(LightProbesTest, APointOutsideEndsInAnOuterCellOnTheSweptFace)
{
    const LightProbes& probes = Cube();
    // Three points lie off one side each; the last is off the corner (1, 1, 1), beyond three sides
    // at once.
    const Vector3f points[] = {{0.3f, 0.4f, 1.5f}, {-2.0f, 0.5f, 0.5f}, {0.5f, 3.0f, 0.2f}, {2.0f, 2.0f, 2.0f}};
    for (const Vector3f& point : points)
    {
        SCOPED_TRACE(testing::Message() << point.x << " " << point.y << " " << point.z);
        // Cells() takes a non-const object; the cells are only read through this reference.
        LightProbes& mutableProbes = const_cast<LightProbes&>(probes);
        const Lookup lookup = Interpolate(probes, point);
        ASSERT_GE(lookup.hint, kUnitCubeInnerCellCount);
        const Tetrahedron& cell = Cells(mutableProbes)[size_t(lookup.hint)];
        // -1 selects the cubic sweep, so this test covers that equation; the quadratic one has its
        // own test below.
        EXPECT_EQ(cell.indices[3], -1);
        // An outer cell has no fourth probe, so its fourth weight must stay zero or the blend
        // would use a negative index.
        EXPECT_EQ(lookup.weights[3], 0.0f);
        // The parameter is the distance swept along the hull rays: zero on the face, positive
        // outside.
        EXPECT_GT(lookup.hull, 0.0f);
        // The point is the weighted corner of the face swept to the hull parameter.
        Vector3f rebuilt(0, 0, 0);
        float sum = 0;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(lookup.weights[k], -1e-5f);
            sum += lookup.weights[k];
            const size_t probe = size_t(cell.indices[k]);
            // Each corner moves along its own ray by the same parameter t, and the moved corners
            // are then blended: the sum of w x (q + t x ray) must give the point back.
            rebuilt += (probes.m_Data.m_Positions[probe] + probes.m_Data.m_Tetrahedralization.m_HullRays[probe] *
                                                               lookup.hull) *
                       lookup.weights[k];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
        // The point comes from a solved cubic multiplied by the rays, so the tolerance is wider
        // than the one for the weights' sum.
        EXPECT_NEAR(rebuilt.x, point.x, 1e-3f);
        EXPECT_NEAR(rebuilt.y, point.y, 1e-3f);
        EXPECT_NEAR(rebuilt.z, point.z, 1e-3f);
        // Three probes blend; every weight is the probe's share.
        float expected = 0;
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& corner = probes.m_Data.m_Positions[size_t(cell.indices[k])];
            // The light is taken at the unmoved face corners, so outside the hull the result stays
            // between the corner values instead of following the linear light outward.
            expected += lookup.weights[k] * LightProbeLatticeLight(corner.x, corner.y, corner.z);
        }
        EXPECT_NEAR(lookup.sh.Get(1, 0), expected, 1e-4f);
    }
}

TEST_F(LightProbesTest, AnOuterCellSendsAPointOnItsInnerSideToTheTetrahedronBehindIt)
{
    LightProbes& probes = Cube();
    const int32_t outer = FirstOuterCell(probes);
    ASSERT_GE(outer, 0);
    // This reference points into the cell vector and is valid until the vector is replaced further
    // down.
    const Tetrahedron& cell = Cells(probes)[size_t(outer)];
    // A point just inside the outer cell's face.
    Vector3f inside(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        inside += probes.m_Data.m_Positions[size_t(cell.indices[k])] / 3.0f;
    // Moves the face's centre a tenth of the way to the cube's centre. On the side x = 1, for
    // example, x becomes 0.9 x 1 + 0.1 x 0.5 = 0.95.
    inside = inside * 0.9f + Vector3f(0.5f, 0.5f, 0.5f) * 0.1f;
    const TetrahedronSearchResult found = probes.SearchTetrahedron(inside, outer);
    EXPECT_EQ(found.tetrahedron, cell.neighbors[3]);
    // One crossing is enough: the tetrahedron behind the face already holds the point, so the walk
    // must not wander on.
    EXPECT_EQ(found.steps, 1);

    // Alone, the outer cell shows the weights that send the walk inward.
    Tetrahedron alone = cell;
    // With every neighbour pointing to cell 0, which is the cell itself, the walk has nowhere else
    // to go and its own weights come back.
    std::fill(std::begin(alone.neighbors), std::end(alone.neighbors), 0);
    Cells(probes) = {alone};
    const TetrahedronSearchResult first = probes.SearchTetrahedron(inside, 0);
    EXPECT_EQ(first.tetrahedron, 0);
    EXPECT_LT(first.hullParameter, 0.0f);
    // The -1 in slot 3 selects neighbors[3], the inner tetrahedron. The three zeros keep the other
    // faces from being chosen.
    EXPECT_EQ(std::vector<float>(first.weights, first.weights + 4), (std::vector<float>{0, 0, 0, -1}));
}

TEST_F(LightProbesTest, AHintOutsideTheCellsStartsAtTheFirstAndAGoodHintIsFoundAtOnce)
{
    const LightProbes& probes = Cube();
    const Vector3f point(0.1f, 0.8f, 0.3f);
    const TetrahedronSearchResult fromFirst = probes.SearchTetrahedron(point, 0);
    // 18 is the first index past the 18 cells; the others are negative or far too large.
    for (const int32_t hint : {-1, -7, kUnitCubeInnerCellCount + kUnitCubeOuterCellCount, 1000})
    {
        const TetrahedronSearchResult found = probes.SearchTetrahedron(point, hint);
        EXPECT_EQ(found.tetrahedron, fromFirst.tetrahedron) << hint;
        // Equal step counts show that the walk really began at cell 0, not merely that it ended in
        // the same place.
        EXPECT_EQ(found.steps, fromFirst.steps) << hint;
    }
    // Steps count crossings, so starting in the right cell costs none.
    EXPECT_EQ(probes.SearchTetrahedron(point, fromFirst.tetrahedron).steps, 0);
}

TEST_F(LightProbesTest, AQuadraticSweepWithoutSquareOrLinearTermStaysOnTheFace)
{
    LightProbes& probes = Cube();
    const int32_t outer = FirstOuterCell(probes);
    Tetrahedron& cell = Cells(probes)[size_t(outer)];
    // A negative value other than -1 selects the quadratic equation.
    cell.indices[3] = -2;
    cell.matrix = Matrix3x4f();
    // The matrix multiplies (P, 1), so an entry in column 3 adds 5 whatever the point is. The
    // other two coefficients are zero, leaving 5 = 0, which has no root; the search must answer 0
    // and not divide by a zero coefficient.
    cell.matrix.Get(2, 3) = 5.0f;
    const Vector3f q0 = probes.m_Data.m_Positions[size_t(cell.indices[0])];
    const Vector3f q1 = probes.m_Data.m_Positions[size_t(cell.indices[1])];
    const Vector3f q2 = probes.m_Data.m_Positions[size_t(cell.indices[2])];
    // On the face's plane, a little off it outward along the outward normal.
    const Vector3f outward = Normalize(Cross(q2 - q0, q1 - q0));
    // The offset along the normal doesn't change the barycentric weights, so 0.5, 0.25 and 0.25
    // are expected back.
    const Vector3f point = q0 * 0.5f + q1 * 0.25f + q2 * 0.25f + outward * 0.01f;
    const TetrahedronSearchResult found = probes.SearchTetrahedron(point, outer);
    EXPECT_EQ(found.tetrahedron, outer);
    EXPECT_EQ(found.hullParameter, 0.0f);
    EXPECT_NEAR(found.weights[0], 0.5f, 1e-5f);
    EXPECT_NEAR(found.weights[1], 0.25f, 1e-5f);
    EXPECT_NEAR(found.weights[2], 0.25f, 1e-5f);
    EXPECT_EQ(found.weights[3], 0.0f);
}

TEST_F(LightProbesTest, MissingCellsOrAStoredIndexOutsideTheDataAnswerBlack)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*damage)(LightProbes&);
    };
    const Case cases[] = {
        {"no cells", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_Tetrahedra.clear(); }},
        {"no positions", [](LightProbes& p) { p.m_Data.m_Positions.clear(); }},
        {"probe index past the positions", [](LightProbes& p) { Cells(p)[0].indices[1] = 8; }},
        {"negative probe index", [](LightProbes& p) { Cells(p)[0].indices[3] = -1; Cells(p)[0].indices[0] = -3; }},
        {"neighbour past the cells",
         [](LightProbes& p) {
             // 99 lies past the 18 cells, and since every cell is changed, the first crossing
             // meets it.
             for (Tetrahedron& cell : Cells(p))
                 std::fill(std::begin(cell.neighbors), std::end(cell.neighbors), 99);
         }},
        {"hull ray missing", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_HullRays.resize(2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new cube per case, so the damage doesn't add up.
        LightProbes& probes = Cube();
        c.damage(probes);
        // Far outside, so the walk crosses cells and reaches an outer one.
        const Lookup lookup = Interpolate(probes, Vector3f(5.0f, 0.5f, 0.5f), 3);
        // The hint went in as 3, so -1 shows that the failure was written back and the next lookup
        // won't start from a stale cell.
        EXPECT_EQ(lookup.hint, -1);
        EXPECT_EQ(std::vector<float>(lookup.weights, lookup.weights + 4), (std::vector<float>{0, 0, 0, 0}));
        ExpectBlack(lookup.sh);
    }
}

TEST_F(LightProbesTest, ProbeSetsAreFoundByHashOnceIndexed)
{
    LightProbes& probes = Cube();
    // Reading the object doesn't build the look-up; until BuildProbeSetIndex runs, even a stored
    // set isn't found.
    EXPECT_EQ(probes.FindProbeSetOffset(kLightProbeLatticeSetHash), -1);
    probes.BuildProbeSetIndex();
    EXPECT_EQ(probes.FindProbeSetOffset(kLightProbeLatticeSetHash), 0);
    // The loose set begins right after the cube's eight probes.
    EXPECT_EQ(probes.FindProbeSetOffset(kLightProbeLatticeLooseSetHash), kUnitCubeProbeCount);
    EXPECT_EQ(probes.FindProbeSetOffset(Hash128{{0x11, 0x13}}), -1);

    // The loose set has size 0, just like the answer for an absent one, so the offset is what
    // tells them apart: 8 against -1.
    EXPECT_EQ(probes.FindNonTetrahedralizedProbeSet(kLightProbeLatticeLooseSetHash), std::make_pair(kUnitCubeProbeCount, 0));
    EXPECT_EQ(probes.FindNonTetrahedralizedProbeSet(kLightProbeLatticeSetHash), std::make_pair(-1, 0));
    // A stored map entry naming no probe set finds nothing.
    probes.m_Data.m_NonTetrahedralizedProbeSetIndexMap[0].second = 7;
    EXPECT_EQ(probes.FindNonTetrahedralizedProbeSet(kLightProbeLatticeLooseSetHash), std::make_pair(-1, 0));
}

TEST_F(LightProbesTest, RealtimeCoefficientsOfOneRecordPerProbeAddScaledAndOthersAreIgnored)
{
    LightProbes& probes = Cube();
    SphericalHarmonicsL2 sh;
    ASSERT_TRUE(probes.GetProbeCoefficients(7, sh, 2.0f));
    // Nine coefficients per channel put index 18 at channel 2, coefficient 0. The scale of 2
    // changes nothing while no real-time array is set.
    EXPECT_EQ(sh.sh[18], LightProbeLatticeLight(1, 1, 1));
    // Past the eight baked records the call still succeeds and answers zeros.
    EXPECT_TRUE(probes.GetProbeCoefficients(8, sh, 2.0f));
    ExpectBlack(sh);

    std::vector<SphericalHarmonicsL2> wrongSize(7);
    for (SphericalHarmonicsL2& record : wrongSize)
        record.sh[0] = 100.0f;
    // Seven records for eight probes are refused; had they been taken, the 100 would show in the
    // next comparison.
    probes.SetRealtimeCoefficients(&wrongSize);
    probes.GetProbeCoefficients(0, sh, 1.0f);
    EXPECT_EQ(sh.sh[0], LightProbeLatticeLight(0, 0, 0));

    std::vector<SphericalHarmonicsL2> realtime(8);
    realtime[0].sh[0] = 0.5f;
    realtime[0].sh[26] = 1.0f;
    probes.SetRealtimeCoefficients(&realtime);
    // Refusing the wrong array must leave the earlier, matching one in place, as the sums below
    // show.
    probes.SetRealtimeCoefficients(&wrongSize);
    probes.GetProbeCoefficients(0, sh, 2.0f);
    // The real-time 0.5 times the scale of 2 adds 1.0 to the baked light.
    EXPECT_EQ(sh.sh[0], LightProbeLatticeLight(0, 0, 0) + 1.0f);
    EXPECT_EQ(sh.sh[26], 2.0f);
    // The corner is probe 0 itself, so its weight is about one and the scaled real-time value of 1
    // x 2 comes through the blend unchanged.
    const Lookup atCorner = Interpolate(probes, Vector3f(0, 0, 0), -1, 2.0f);
    EXPECT_NEAR(atCorner.sh.sh[26], 2.0f, 1e-5f);

    // The probes keep a pointer to the vector, so it is cleared while the local array still
    // exists.
    probes.SetRealtimeCoefficients(nullptr);
    probes.GetProbeCoefficients(0, sh, 2.0f);
    EXPECT_EQ(sh.sh[26], 0.0f);
}
} // namespace
