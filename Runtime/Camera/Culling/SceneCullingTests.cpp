/*
 * Tests the culling steps one at a time and then the whole batch, on boxes placed just inside, on
 * and just outside the limits. Small helpers build nodes, boxes and index lists, so that a case
 * shows only the values that matter to it. The batch tests share a fixture in which different
 * steps reject different nodes and a callback records what reaches it. The last test runs many
 * ranges of generated nodes through the batch and compares them with the single-node tests, which
 * guards the path that handles four boxes at once.
 */
#include "Runtime/Camera/Culling/SceneCulling.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Camera/Occlusion/OcclusionTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Testing/LogCapture.h"

namespace
{
// Culling only compares renderer pointers with null; nothing reads through them.
alignas(16) unsigned char s_RendererStandIn[16];
BaseRenderer* const kSomeRenderer = reinterpret_cast<BaseRenderer*>(s_RendererStandIn);

// The default LOD mask of 0 makes a node visible whatever LOD sets the parameters hold, so tests
// without LOD can leave the last three arguments out.
SceneNode Node(int32_t layer, uint32_t lodMask = 0, uint16_t lodSet = 0, uint16_t lodGroup = 0)
{
    SceneNode node;
    node.renderer = kSomeRenderer;
    node.layer = layer;
    node.lodMask = lodMask;
    node.lodSetIndex = lodSet;
    node.lodGroupIndex = lodGroup;
    return node;
}

// The extent is half the box's size: a box at x = 5 with the default 0.5 covers 4.5 to 5.5.
AABB Box(float x, float y, float z, float extent = 0.5f)
{
    return AABB{Vector3f(x, y, z), Vector3f(extent, extent, extent)};
}

// Owns the storage of a list with room for capacity indices.
struct ListStorage
{
    // Parentheses give an empty list with room for capacity indices, while braces choose the
    // constructor below: ListStorage{4} would be a full list holding the single index 4. The list
    // points into the vector, so the vector must not be resized afterwards.
    explicit ListStorage(int32_t capacity) : indices(size_t(capacity)) { list = {indices.data(), 0, capacity}; }
    ListStorage(std::initializer_list<int32_t> initial) : indices(initial)
    {
        list = {indices.data(), int32_t(indices.size()), int32_t(indices.size())};
    }
    // Copies the first count entries; what lies behind them is left over from filtering.
    std::vector<int32_t> Visible() const { return {list.indices, list.indices + list.count}; }

    std::vector<int32_t> indices;
    IndexList list;
};

SceneCullingParameters AllLayers()
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    return parameters;
}

// x >= 0 and x <= 10.
void SetSlabPlanes(SceneCullingParameters& parameters)
{
    // A plane keeps points where normal times position plus distance is at least 0, so the second
    // one reads -x + 10 >= 0.
    const Plane planes[2] = {{Vector3f::xAxis, 0.0f}, {-Vector3f::xAxis, 10.0f}};
    parameters.SetCullingPlanes(planes, 2);
}
} // namespace

TEST(SceneCullingMask, NodeVisibility)
{
    // Group 0 has level bit 0 active, group 1 has bits 1 and 2.
    const uint8_t activeMasks[2] = {0x01, 0x06};
    const CullingLODSet lodSet{activeMasks, 2};
    SceneCullingParameters parameters;
    parameters.cullingMask = (1u << 31) | (1u << 2);
    parameters.lodSets = &lodSet;
    parameters.lodSetCount = 1;

    SceneNode noRenderer = Node(31);
    noRenderer.renderer = nullptr;
    SceneNode removing = Node(2);
    removing.pendingRemoval = true;
    // Names LOD set 7 although there is one set. Clearing the mask must make that index
    // irrelevant.
    SceneNode farLodSet = Node(2, 0x01, 7, 0);
    farLodSet.lodMask = 0;
    struct Case
    {
        const char* what;
        SceneNode node;
        bool visible;
    };
    // In the LOD rows, 0x04 meets group 1's 0x06 and shows the node, while 0x01 does not. 0x100
    // lies above the byte of active levels. Set 1 and group 2 are each the first index past their
    // array, which catches a check that is off by one.
    const Case cases[] = {
        {"layer 31 under mask bit 31", Node(31), true},
        {"layer 31 without its renderer", noRenderer, false},
        {"a layer outside the mask", Node(3), false},
        {"pending removal", removing, false},
        {"LOD mask 0 ignores a LOD set beyond the sets", farLodSet, true},
        {"LOD level active in its group", Node(2, 0x04, 0, 1), true},
        {"LOD level inactive in its group", Node(2, 0x01, 0, 1), false},
        {"only the low 8 bits of a LOD mask can match", Node(2, 0x100, 0, 0), false},
        {"LOD set beyond the sets", Node(2, 0x01, 1, 0), false},
        {"LOD group beyond its set", Node(2, 0x01, 0, 2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNodeVisibleByMask(c.node, parameters), c.visible) << c.what;
}

TEST(SceneCullingMask, RangeKeepsOrderWithinItsBounds)
{
    SceneCullingParameters parameters;
    parameters.cullingMask = 1u << 1;
    // Nodes 0, 2, 3 and 5 are on the visible layer. Nodes 0 and 5 lie just outside the range 1 to
    // 5, so finding them in the result would show a wrong bound.
    const SceneNode nodes[] = {Node(1), Node(0), Node(1), Node(1), Node(0), Node(1)};
    ListStorage out(4);
    CullNodeRangeByMask(parameters, nodes, 1, 5, out.list);
    EXPECT_EQ(out.Visible(), (std::vector<int32_t>{2, 3}));
    // The list still holds two entries from the call above, so this also checks that an empty
    // range resets the count.
    CullNodeRangeByMask(parameters, nodes, 3, 3, out.list);
    EXPECT_EQ(out.list.count, 0);
}

TEST(SceneCullingMask, ARangeBeyondTheListsRoomIsCut)
{
    const SceneCullingParameters parameters = AllLayers();
    const SceneNode nodes[] = {Node(0), Node(0), Node(0), Node(0)};
    ListStorage out(2);
    // Created before the calls, so that it catches the message of both.
    LogCapture log;
    CullNodeRangeByMask(parameters, nodes, 0, 4, out.list);
    EXPECT_EQ(out.Visible(), (std::vector<int32_t>{0, 1}));
    const AABB bounds[] = {Box(0, 0, 0), Box(0, 0, 0), Box(0, 0, 0), Box(0, 0, 0)};
    // Three nodes for two places: the end moves from 4 to 3, leaving indices 1 and 2. The cut
    // counts from first, not from 0.
    CullNodeRangeByShadowPlanes(parameters, bounds, 1, 4, out.list);
    EXPECT_EQ(out.Visible(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(log.CountMessage("Culling range exceeds its visible list"), 2u);
}

TEST(SceneCullingPlanes, PackedPlaneTest)
{
    // Against the slab 0 to 10, box 1 reaches x = 0.1 and stays, box 2 ends at -0.1 and goes, box
    // 3 touches x = 10 exactly and stays, and box 4 starts at 10.5 and goes.
    const AABB bounds[] = {Box(5, 0, 0), Box(-0.4f, 0, 0), Box(-0.6f, 0, 0), Box(10.5f, 0, 0), Box(11, 0, 0)};
    SceneCullingParameters parameters = AllLayers();
    ListStorage none{0, 1, 2, 3, 4};
    CullListByPlanes(parameters, bounds, none.list);
    EXPECT_EQ(none.Visible(), (std::vector<int32_t>{0, 1, 2, 3, 4})) << "no planes keep every node";

    SetSlabPlanes(parameters);
    // Given in reverse to show that the filter keeps the order of the list and does not sort by
    // index.
    ListStorage slab{4, 3, 2, 1, 0};
    CullListByPlanes(parameters, bounds, slab.list);
    EXPECT_EQ(slab.Visible(), (std::vector<int32_t>{3, 1, 0})) << "boxes reaching into the slab stay, in order";

    ListStorage range(5);
    CullNodeRangeByShadowPlanes(parameters, bounds, 1, 5, range.list);
    EXPECT_EQ(range.Visible(), (std::vector<int32_t>{1, 3}));
}

TEST(SceneCullingPlanes, UpToTenPlanesAreStoredAndPacked)
{
    // Ten planes each a little further along x: only the last one rejects x < 9.
    Plane planes[12];
    for (int i = 0; i < 12; ++i)
        planes[i] = {Vector3f::xAxis, -float(i)};
    SceneCullingParameters parameters = AllLayers();
    // Twelve planes are offered and ten are stored, the strictest being x >= 9. The packed form
    // goes in fours, so its count is 12.
    parameters.SetCullingPlanes(planes, 12);
    EXPECT_EQ(parameters.cullingPlaneCount, 10);
    EXPECT_EQ(parameters.packedCullingPlaneCount, 12);
    // With extent 0.5 the first box ends at 8.9 and fails x >= 9, while the second ends at 9.1 and
    // passes. Had the plane x >= 10 been stored too, the second would fail as well.
    const AABB bounds[] = {Box(8.4f, 0, 0), Box(8.6f, 0, 0), Box(10.6f, 0, 0)};
    ListStorage list{0, 1, 2};
    CullListByPlanes(parameters, bounds, list.list);
    EXPECT_EQ(list.Visible(), (std::vector<int32_t>{1, 2})) << "the eleventh and twelfth planes are dropped";

    // A negative count is clamped to 0 and replaces the planes set before, after which each box
    // passes again.
    parameters.SetCullingPlanes(planes, -3);
    EXPECT_EQ(parameters.cullingPlaneCount, 0);
    ListStorage all{0, 1, 2};
    CullListByPlanes(parameters, bounds, all.list);
    EXPECT_EQ(all.list.count, 3);
}

TEST(SceneCullingDistance, PerLayerDistances)
{
    SceneCullingParameters spherical = AllLayers();
    spherical.layerCullMode = kLayerCullSpherical;
    // Off the origin, so a test that ignored the camera position would fail: the centre at x = 5
    // is 4 away from it, not 5.
    spherical.position = Vector3f(1, 0, 0);
    spherical.layerFarCullDistances[1] = 4.0f;
    SceneCullingParameters planar = AllLayers();
    planar.layerCullMode = kLayerCullPlanar;
    planar.layerCullPlaneNormal = -Vector3f::zAxis;
    planar.layerFarCullDistances[1] = 20.0f; // z <= 20
    SceneCullingParameters none = planar;
    // A value outside the named modes. The distances copied from planar are still set, so keeping
    // the box shows that the mode decides.
    none.layerCullMode = LayerCullMode(7);
    struct Case
    {
        const char* what;
        const SceneCullingParameters& parameters;
        int32_t layer;
        AABB box;
        bool visible;
    };
    // The centre at x = 5 gives 16 <= 16 and stays. The box at 6 with extent 3 begins at x = 3,
    // well within reach, but its centre is 5 away and it goes. In the planar rows, z = 20.4 leaves
    // 20 - 20.4 + 0.5 = 0.1 and stays, z = 20.6 leaves -0.1 and goes. For layer 2 the sum is 0 - 1
    // + 0.5, which is also negative.
    const Case cases[] = {
        {"spherical, distance 0 keeps its layer", spherical, 0, Box(1000, 0, 0), true},
        {"spherical, centre exactly at the distance", spherical, 1, Box(5, 0, 0, 0), true},
        {"spherical, centre beyond the distance", spherical, 1, Box(5.01f, 0, 0, 0), false},
        {"spherical uses the centre alone", spherical, 1, Box(6, 0, 0, 3), false},
        {"planar, inside", planar, 1, Box(0, 0, 19), true},
        {"planar, box reaching back over the plane", planar, 1, Box(0, 0, 20.4f), true},
        {"planar, beyond", planar, 1, Box(0, 0, 20.6f), false},
        {"planar, an unset layer takes its stored 0 as is", planar, 2, Box(0, 0, 1), false},
        {"another mode culls nothing", none, 1, Box(0, 0, 1e6f), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWithinLayerCullDistance(Node(c.layer), c.box, c.parameters), c.visible) << c.what;
}

TEST(SceneCullingDistance, ListFiltersCombineMaskAndDistance)
{
    SceneCullingParameters parameters;
    parameters.cullingMask = 1u << 1;
    parameters.layerCullMode = kLayerCullSpherical;
    parameters.layerFarCullDistances[1] = 2.0f;
    const SceneNode nodes[] = {Node(1), Node(0), Node(1), Node(1)};
    // The centres are 1, 0, 3 and 2 from the origin. Box 2 is beyond the limit of 2 and box 3
    // exactly on it. Node 1 is on layer 0, whose distance is unset, so the distance filter keeps
    // it and only the mask removes it.
    const AABB bounds[] = {Box(1, 0, 0), Box(0, 0, 0), Box(3, 0, 0), Box(0, 2, 0)};
    ListStorage byDistance{0, 1, 2, 3};
    CullListByLayerDistance(parameters, nodes, bounds, byDistance.list);
    EXPECT_EQ(byDistance.Visible(), (std::vector<int32_t>{0, 1, 3}));
    ListStorage both{3, 2, 1, 0};
    CullListByMaskAndDistance(parameters, nodes, bounds, both.list);
    EXPECT_EQ(both.Visible(), (std::vector<int32_t>{3, 0}));
}

namespace
{
struct CallbackRecord
{
    std::vector<int32_t> seen;
};

// A custom cull function with a visible effect: it drops odd indices by compacting the list in
// place, as the built-in filters do.
void DropOddIndices(const SceneNode*, const AABB*, IndexList& list, void* userData)
{
    auto& record = *static_cast<CallbackRecord*>(userData);
    // Copied before the loop below, which overwrites the front of the same list.
    record.seen.assign(list.indices, list.indices + list.count);
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.indices[i] % 2 == 0)
            list.indices[kept++] = list.indices[i];
    list.count = kept;
}

// Nine nodes make two groups of four and one left over, so a full batch goes through both the
// grouped and the single-box loop.
class SceneCullBatchTest : public ::testing::Test
{
protected:
    SceneCullBatchTest()
    {
        m_Parameters.cullingMask = ~(1u << 3);
        SetSlabPlanes(m_Parameters);
        m_Parameters.layerCullMode = kLayerCullSpherical;
        // The two nodes on layer 1 sit at x = 2 and x = 5, one on each side of this limit. Layer 0
        // keeps its 0, which means no limit in the spherical mode.
        m_Parameters.layerFarCullDistances[1] = 3.0f;
        m_Parameters.customCull = DropOddIndices;
        // Points at the fixture's own record, which lives as long as the parameters do.
        m_Parameters.customCullUserData = &m_Record;
    }

    // 0 layer 3 (masked), 1 outside the planes, 2 and 3 kept, 4 beyond layer 1's distance, 5 to
    // 8 kept; the callback then drops the odd ones.
    const SceneNode m_Nodes[9] = {Node(3), Node(0), Node(1), Node(0), Node(1), Node(0), Node(0), Node(0), Node(0)};
    const AABB m_Bounds[9] = {Box(1, 0, 0), Box(-5, 0, 0), Box(2, 0, 0), Box(4, 0, 0), Box(5, 0, 0),
                              Box(6, 0, 0), Box(7, 0, 0), Box(8, 0, 0), Box(9, 0, 0)};
    SceneCullingParameters m_Parameters;
    CallbackRecord m_Record;
};
} // namespace

TEST_F(SceneCullBatchTest, TestsRunInOrderAndTheCallbackSeesTheSurvivors)
{
    ListStorage out(9);
    CullSceneNodeBatch(m_Parameters, m_Nodes, m_Bounds, 0, 9, nullptr, out.list);
    // The record holds the list as the callback received it. Node 0 is gone by its layer, node 1
    // by the planes and node 4 by its distance, so the custom step ran after all three.
    EXPECT_EQ(m_Record.seen, (std::vector<int32_t>{2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(out.Visible(), (std::vector<int32_t>{2, 6, 8}));

    ListStorage part(4);
    // Starts in the middle and is exactly one group long, so nothing is left for the single-box
    // loop. Nodes 5, 6 and 7 survive and the callback leaves 6.
    CullSceneNodeBatch(m_Parameters, m_Nodes, m_Bounds, 4, 8, nullptr, part.list);
    EXPECT_EQ(part.Visible(), (std::vector<int32_t>{6}));
}

TEST_F(SceneCullBatchTest, OcclusionFiltersWhatThePlanesKeep)
{
    // Without the callback the odd survivors stay visible in the results below.
    m_Parameters.customCull = nullptr;
    OcclusionDouble occlusionModule;
    occlusionModule.hiddenIndices = {3, 6};
    SetIOcclusionCulling(&occlusionModule);
    // The culling code compares the pointer with null and hands it to the module, so any non-null
    // address serves here.
    OcclusionBuffer* const buffer = reinterpret_cast<OcclusionBuffer*>(s_RendererStandIn);
    ListStorage out(9);
    CullSceneNodeBatch(m_Parameters, m_Nodes, m_Bounds, 0, 9, buffer, out.list);
    EXPECT_EQ(out.Visible(), (std::vector<int32_t>{2, 5, 7, 8}));
    // One call for the whole batch, not one for each node.
    EXPECT_EQ(occlusionModule.cullBoxesCalls, 1);

    // Nothing left for the buffer: the module is not asked.
    ListStorage empty(1);
    // The range holds only node 0, which the layer mask rejects, so the list is empty before the
    // occlusion step.
    CullSceneNodeBatch(m_Parameters, m_Nodes, m_Bounds, 0, 1, buffer, empty.list);
    EXPECT_EQ(empty.list.count, 0);
    EXPECT_EQ(occlusionModule.cullBoxesCalls, 1);
    // The module is a local object, so it is unregistered before the test ends. The last part of
    // the test also needs it gone.
    SetIOcclusionCulling(nullptr);

    // Without the module the planes alone decide.
    ListStorage planesOnly(9);
    CullSceneNodeBatch(m_Parameters, m_Nodes, m_Bounds, 0, 9, buffer, planesOnly.list);
    EXPECT_EQ(planesOnly.Visible(), (std::vector<int32_t>{2, 3, 5, 6, 7, 8}));
}

// The batch tests four boxes at a time against the planes; every range, whatever its start and
// length, keeps exactly the nodes that pass the tests one node at a time, boxes touching a plane
// (reach exactly 0, kept) and boxes a hair beyond it included. Seven planes: no multiple of four.
TEST(SceneCullBatch, EveryRangeKeepsWhatTheNodeByNodeTestsKeep)
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~(1u << 5);
    // The first six planes form a cube from -8 to 8, and the seventh, tilted one cuts off an edge
    // of it, so not all of the planes are aligned to an axis.
    const Plane planes[7] = {{Vector3f::xAxis, 8.0f},  {-Vector3f::xAxis, 8.0f}, {Vector3f::yAxis, 8.0f},
                             {-Vector3f::yAxis, 8.0f}, {Vector3f::zAxis, 8.0f},  {-Vector3f::zAxis, 8.0f},
                             {Normalize(Vector3f(1.0f, 1.0f, 0.0f)), 6.0f}};
    parameters.SetCullingPlanes(planes, 7);
    parameters.layerCullMode = kLayerCullSpherical;
    // Layers 0, 3 and 6 have no limit and the others used below stop at 9, so the distance step
    // rejects some of the nodes that pass the planes.
    for (int32_t layer = 0; layer < SceneCullingParameters::kLayerCount; ++layer)
        parameters.layerFarCullDistances[layer] = layer % 3 == 0 ? 0.0f : 9.0f;

    // The fixed seed repeats the scene from run to run. The standard leaves the algorithms of the
    // distributions open, so the test computes its expectation instead of listing indices.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-12.0f, 12.0f);
    std::uniform_real_distribution<float> extent(0.0f, 2.0f);
    std::uniform_int_distribution<int32_t> layer(0, 7);
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    for (int32_t i = 0; i < 61; ++i)
    {
        nodes.push_back(Node(layer(random)));
        const float e = extent(random);
        bounds.push_back(AABB{Vector3f(position(random), position(random), position(random)), Vector3f(e, e, e)});
    }
    // On the +x plane (x = -8) exactly, and just beyond it.
    bounds[9] = Box(-8.5f, 0.0f, 0.0f);
    bounds[10] = Box(-8.5001f, 0.0f, 0.0f);
    // Both move to layer 1, which is in the mask and whose distance of 9 exceeds 8.5, so the
    // planes alone tell them apart.
    nodes[9] = nodes[10] = Node(1);

    // The starts 0, 3 and 6 try each length, 1, 4 and 7 the even ones, and 2, 5 and 8 the
    // multiples of three. Each start begins with an empty range, and together they shift the
    // groups of four against the data and leave tails of 0 to 3 nodes.
    for (int32_t first = 0; first < 9; ++first)
        for (int32_t end = first; end <= int32_t(nodes.size()); end += 1 + first % 3)
        {
            std::vector<int32_t> expected;
            // A node has to pass all the tests, so their order here need not match the batch for
            // the results to agree.
            for (int32_t i = first; i < end; ++i)
                if (IsNodeVisibleByMask(nodes[size_t(i)], parameters) &&
                    IntersectAABBPlanesSIMD(bounds[size_t(i)], parameters.packedCullingPlanes,
                                            parameters.packedCullingPlaneCount) &&
                    IsWithinLayerCullDistance(nodes[size_t(i)], bounds[size_t(i)], parameters))
                    expected.push_back(i);
            // Room for exactly the range, so it is not cut, and an index written twice could not
            // go unnoticed.
            ListStorage out(end - first);
            CullSceneNodeBatch(parameters, nodes.data(), bounds.data(), first, end, nullptr, out.list);
            EXPECT_EQ(out.Visible(), expected) << first << " to " << end;
        }
    ListStorage edge(2);
    // Two nodes are fewer than one group, so the single-box loop decides this pair, while the
    // ranges above also put it through the four-box test.
    CullSceneNodeBatch(parameters, nodes.data(), bounds.data(), 9, 11, nullptr, edge.list);
    EXPECT_EQ(edge.Visible(), (std::vector<int32_t>{9}));
}
