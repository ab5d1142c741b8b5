// The canvas components and their batching on the recording device: element order, sorting of the
// top canvases, the top-canvas rectangle, renderer dirty bits and contributions, canvas groups,
// depths and sub-batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Runtime/Canvas/CanvasBatchingTestSupport.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Meshes/UIVertex.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
using namespace canvastest;

// Both passes draw quads spanning 10 to 110 and 50 to 150, which overlap by 60 units each way.
// With one texture the second quad can join the first, so both stay at depth 0. With two textures
// it must be drawn over the first and takes depth 1.
TEST_F(CanvasBatchingTest, OverlappingElementsShareADepthAndASubBatchOnlyWithTheSameTexture)
{
    for (const bool sameTexture : {true, false})
    {
        SCOPED_TRACE(sameTexture);
        Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
        Material* material = NewMaterial();
        Texture2D* first = NewTexture();
        Texture2D* second = sameTexture ? first : NewTexture();
        NewQuad(TransformOfCanvas(canvas), Rectf(10, 10, 100, 100), kWhite, material, first);
        NewQuad(TransformOfCanvas(canvas), Rectf(50, 50, 100, 100), kWhite, material, second);
        // Batch runs a whole frame and returns a reference into the canvas, so the quads must
        // exist before this call and the result must be read before the canvas is destroyed.
        const CanvasBatchData& data = Batch(canvas);
        EXPECT_EQ(Depths(data), sameTexture ? (std::vector<int32_t>{0, 0}) : (std::vector<int32_t>{0, 1}));
        // The material is the same in both passes, and a batch breaks only where the material
        // changes. The texture difference therefore shows in the sub-batch count and not here.
        ASSERT_EQ(data.batches.size(), 1u);
        EXPECT_EQ(SubBatchCount(data), sameTexture ? 1 : 2);
        // Each pass leaves no canvas behind, so the next frame batches only the canvas of its own
        // pass. The references canvas and data dangle from here on.
        DestroyAllLiveObjects();
    }
}

// The four quads are 50 wide and start 100 apart, so none overlaps another and depth cannot decide
// the order. What is left to sort by is the material and then the texture, and the creation order
// is chosen to be wrong on both counts.
TEST_F(CanvasBatchingTest, ElementsApartKeepDepthZeroAndAreOrderedByMaterialThenTexture)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* low = NewMaterial();
    Material* high = NewMaterial();
    // Identifiers are not assumed to grow with creation, so the two materials are named low and
    // high only after comparing them. The expected order below depends on this.
    if (high->GetInstanceID() < low->GetInstanceID())
        std::swap(low, high);
    Texture2D* a = NewTexture();
    Texture2D* b = NewTexture();
    // The texture identifiers are compared as unsigned numbers, the same way the batching orders
    // them. A signed comparison would rank an identifier with its top bit set the other way round.
    if (uint32_t(b->GetTextureID()) < uint32_t(a->GetTextureID()))
        std::swap(a, b);
    Transform& root = TransformOfCanvas(canvas);
    NewQuad(root, Rectf(0, 0, 50, 50), kWhite, high, b);
    NewQuad(root, Rectf(100, 0, 50, 50), kWhite, low, b);
    NewQuad(root, Rectf(200, 0, 50, 50), kWhite, high, a);
    NewQuad(root, Rectf(300, 0, 50, 50), kWhite, low, a);
    const CanvasBatchData& data = Batch(canvas);
    EXPECT_EQ(Depths(data), (std::vector<int32_t>{0, 0, 0, 0}));
    std::vector<int32_t> order;
    for (const CanvasSortRecord& record : data.sortRecords)
        order.push_back(record.index);
    // Entries in element order: (high, b), (low, b), (high, a), (low, a).
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2, 0}));
    // The order 3, 1, 2, 0 reads (low, a), (low, b), (high, a), (high, b). The material changes
    // once, which makes two batches, and the texture changes inside each of them, which makes two
    // sub-batches apiece.
    ASSERT_EQ(data.batches.size(), 2u);
    EXPECT_EQ(data.batches[0].materialID, low->GetInstanceID());
    EXPECT_EQ(data.batches[0].subBatchCount, 2);
}

// None of the three quads overlaps another, so on the plane they would all have depth 0. The
// middle one is lifted by 0.002, takes depth 1 above what came before it, and the third starts at
// 2, one above the greatest depth so far, although it lies on the plane and touches nothing.
TEST_F(CanvasBatchingTest, AnElementOffTheCanvasPlaneIsDrawnAfterWhatPrecedesItAndRestartsTheGrid)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    Transform& root = TransformOfCanvas(canvas);
    NewQuad(root, Rectf(0, 0, 50, 50), kWhite, material, texture);
    NewQuad(root, Rectf(100, 0, 50, 50), kWhite, material, texture, 0.002f);
    NewQuad(root, Rectf(200, 0, 50, 50), kWhite, material, texture);
    const CanvasBatchData& data = Batch(canvas);
    EXPECT_EQ(Depths(data), (std::vector<int32_t>{0, 1, 2}));
}

// An element's depth comes from the earlier elements it overlaps (edges that only touch do not),
// wherever on or off the screen the content lies.
TEST_F(CanvasBatchingTest, DepthsComeFromOverlapsWhereverTheContentLies)
{
    // The second offset puts the content far outside the 1024 x 768 screen. Whole numbers of this
    // size are still exact in a float, so edges that meet at the origin also meet there and the
    // same depths are expected.
    for (const Vector2f offset : {Vector2f(0.0f, 0.0f), Vector2f(100000.0f, -50000.0f)})
    {
        SCOPED_TRACE(testing::Message() << offset.x << ", " << offset.y);
        Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
        Material* material = NewMaterial();
        Texture2D* first = NewTexture();
        Texture2D* second = NewTexture();
        Transform& root = TransformOfCanvas(canvas);
        const auto at = [&](float x, float y, float size) { return Rectf(offset.x + x, offset.y + y, size, size); };
        NewQuad(root, at(0, 0, 100), kWhite, material, first);
        NewQuad(root, at(50, 50, 100), kWhite, material, second);  // over the first: another texture
        // This quad spans 100 to 150 across and 0 to 50 up. The first quad ends at x 100 and the
        // second begins at y 50, so it only meets their edges and keeps depth 0.
        NewQuad(root, at(100, 0, 50), kWhite, material, first);    // touches both, overlaps neither
        // It lies inside the second quad, which has depth 1 and another texture, so it goes one
        // above to depth 2.
        NewQuad(root, at(120, 120, 10), kWhite, material, first);  // over the second
        // The overlapped quads have depths 0 and 1. Only the greatest one counts, and the quad
        // there has the same texture, so this one joins it at depth 1 even though the first quad's
        // texture differs.
        NewQuad(root, at(60, 60, 10), kWhite, material, second);   // over both, shares with the second
        const CanvasBatchData& data = Batch(canvas);
        // The sort records stand in drawing order. Writing each depth back at the record's index
        // gives the depths in creation order, which is how the expectation is written.
        std::vector<int32_t> depthOfEntry(data.sortRecords.size());
        for (const CanvasSortRecord& record : data.sortRecords)
            depthOfEntry[size_t(record.index)] = record.depth;
        EXPECT_EQ(depthOfEntry, (std::vector<int32_t>{0, 1, 0, 2, 1}));
        DestroyAllLiveObjects();
    }
}

// Seven meshes of 10000 vertices make 70000, more than a 16-bit index can address. Six of them end
// at 60000 and still fit, so the seventh opens a second sub-batch with a base vertex of its own,
// while material and texture give no reason to split.
TEST_F(CanvasBatchingTest, ARunOfSeventyThousandVerticesSplitsBeforeTheEntryThatPassesTheIndexRange)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    constexpr uint32_t kVertices = 10000;
    for (int32_t i = 0; i < 7; ++i)
    {
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions(kVertices);
        // The vertices form a grid of 100 by 100 in the plane, so the meshes overlap each other
        // completely. They share a material and a texture, which keeps them in one run.
        for (uint32_t v = 0; v < kVertices; ++v)
            positions[v] = Vector3f(float(v % 100), float(v / 100), 0.0f);
        mesh.SetVertices(positions.data(), kVertices);
        // The two triangles use opposite corners of the grid. The fourth index is 9999, the
        // highest vertex of the mesh, and it is the one read back below to see how far an index
        // was shifted.
        const uint32_t indices[] = {0, 1, 100, kVertices - 1, kVertices - 2, kVertices - 101};
        ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
        NewMeshRenderer(TransformOfCanvas(canvas), mesh, material, texture);
    }
    const CanvasBatchData& data = Batch(canvas);
    ASSERT_EQ(data.batches.size(), 1u);
    // This must hold before subBatches[1] is read below. The count to go by is usedSubBatches, not
    // the length of the list.
    ASSERT_EQ(data.usedSubBatches, 2);
    EXPECT_EQ(data.subBatches[0].range.vertexCount, 6 * kVertices);
    EXPECT_EQ(data.subBatches[1].range.vertexCount, kVertices);
    EXPECT_EQ(data.subBatches[1].range.baseVertex, int32_t(6 * kVertices));
    // Six meshes of six indices of two bytes lie in front of the second sub-batch, which puts its
    // start at byte 72.
    EXPECT_EQ(data.subBatches[1].range.firstIndexByte, 6u * 6u * 2u);
    // Each sub-batch's indices count from its own base vertex.
    const std::vector<uint8_t>& indexBytes = RecordingGfxDevice::GetBufferBytes(*data.indexBuffer);
    ASSERT_GE(indexBytes.size(), 42u * 2u);
    const auto* indices = reinterpret_cast<const uint16_t*>(indexBytes.data());
    // The sixth mesh still counts from the first base vertex: five meshes before it shift its last
    // vertex to 50000 + 9999 = 59999.
    EXPECT_EQ(indices[6 * 5 + 3], 5 * kVertices + kVertices - 1);
    // The seventh mesh has base vertex 60000, so its last vertex is stored unshifted as 9999.
    // Counted from the buffer's start it would be 69999, which does not fit into 16 bits.
    EXPECT_EQ(indices[6 * 6 + 3], kVertices - 1);
}

// What a canvas's batching produced, for comparing two canvases: depths and order, batches,
// sub-batch ranges with their sheets' values, and the buffers' bytes.
struct BatchingResult
{
    std::vector<int32_t> order, depths;
    // Four numbers per batch one after the other, so that a plain vector comparison covers them
    // and a failure prints them.
    std::vector<int32_t> batches;
    // Four numbers per sub-batch: first index byte, index count, base vertex and vertex count. The
    // tests divide the size by four to get the number of sub-batches.
    std::vector<uint32_t> ranges;
    // Float properties give one number and vectors give four, in the order of the sheet. The names
    // in the next field tell which numbers belong to which property.
    std::vector<float> sheetFloats;
    std::vector<uint32_t> sheetNamesAndTextures;
    std::vector<uint8_t> vertexBytes, indexBytes;
    // The bounds of what is drawn: minimum, then maximum.
    std::vector<float> bounds;
    bool operator==(const BatchingResult&) const = default;
};

// Copies what it reads, buffer bytes included, because the data belongs to the canvas and the next
// rebuild overwrites it. That is what lets a test hold the results of several rebuilds side by
// side. The batches must have been synchronised for drawing first, since both buffers and each
// used sub-batch's sheet are dereferenced.
BatchingResult ResultOf(const CanvasBatchData& data)
{
    BatchingResult result;
    for (const CanvasSortRecord& record : data.sortRecords)
    {
        result.order.push_back(record.index);
        result.depths.push_back(record.depth);
    }
    for (const CanvasBatch& batch : data.batches)
        result.batches.insert(result.batches.end(), {batch.nestedCanvasMarker, batch.materialID, batch.firstSubBatch, batch.subBatchCount});
    // Only the first usedSubBatches entries belong to the current rebuild. Going by the vector's
    // size could bring in entries an earlier rebuild left.
    for (int32_t s = 0; s < data.usedSubBatches; ++s)
    {
        const CanvasSubBatch& sub = data.subBatches[size_t(s)];
        result.ranges.insert(result.ranges.end(), {sub.range.firstIndexByte, sub.range.indexCount, uint32_t(sub.range.baseVertex),
                                                   sub.range.vertexCount});
        const ShaderPropertySheet& sheet = *sub.sheet;
        // The sheet keeps its properties grouped by kind, so a position is classified by comparing
        // it with the start of each kind. Matrices and buffers contribute only their names.
        for (int32_t at = 0; at < sheet.GetPropertyCount(); ++at)
        {
            result.sheetNamesAndTextures.push_back(uint32_t(sheet.GetNameAt(at)));
            if (at < sheet.GetKindStart(kShaderPropVector))
                result.sheetFloats.push_back(sheet.GetFloatAt(at));
            else if (at < sheet.GetKindStart(kShaderPropMatrix))
            {
                const ShaderVector4 value = sheet.GetVectorAt(at);
                result.sheetFloats.insert(result.sheetFloats.end(), {value.x, value.y, value.z, value.w});
            }
            else if (at >= sheet.GetKindStart(kShaderPropTexture) && at < sheet.GetKindStart(kShaderPropBuffer))
                result.sheetNamesAndTextures.push_back(uint32_t(sheet.GetTexture(sheet.GetOffsetAt(at)).textureID));
        }
    }
    result.vertexBytes = RecordingGfxDevice::GetBufferBytes(*data.vertexBuffer);
    result.indexBytes = RecordingGfxDevice::GetBufferBytes(*data.indexBuffer);
    // Minimum and maximum become six plain floats compared exactly. A value that is not a number
    // would make two otherwise equal results differ.
    for (const Vector3f& corner : {data.bounds.m_Min, data.bounds.m_Max})
        result.bounds.insert(result.bounds.end(), {corner.x, corner.y, corner.z});
    return result;
}

// The sort's grid, its sort buffers and the sub-batches' sheets are kept from one rebuild to the
// next: a canvas whose content changed between rebuilds (other extent, density, textures,
// clipping, an element off the plane, more elements) batches exactly as a canvas that only ever
// held the new content.
TEST_F(CanvasBatchingTest, ACanvasRebuiltAfterItsContentChangedBatchesLikeANewCanvas)
{
    Material* materials[2] = {NewMaterial(), NewMaterial()};
    Texture2D* textures[3] = {NewTexture(), NewTexture(), NewTexture(kTexFormatAlpha8)};
    struct Quad
    {
        Rectf rect;
        float z;
        int32_t material, texture;
        bool clipped;
        ColorRGBAf color;
    };
    // Before: wide and sparse, clipped every fifth, one element off the plane.
    const auto before = [](int32_t i) {
        // Neighbours start 100 apart and are 150 wide, so the forty quads stretch to x 4050 and
        // each meets only a few others. Everything uses the first material, and the textures
        // rotate by three.
        return Quad{Rectf(float(i) * 100.0f, float(i % 4) * 90.0f, 150.0f, 150.0f), i == 20 ? 0.002f : 0.0f, 0, i % 3, i % 5 == 0,
                    ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f)};
    };
    // After: small and dense, other textures, materials and clipping, off the plane elsewhere.
    const auto after = [](int32_t i) {
        // Sixty quads are packed into about 89 by 93 units, with steps of 7 and 9 against a size
        // of 40 by 30, so many lie over each other. Every seventh uses the second material, and
        // the texture changes every two quads.
        return Quad{Rectf(float(i % 8) * 7.0f, float(i / 8) * 9.0f, 40.0f, 30.0f), i == 33 ? -0.01f : 0.0f, i % 7 == 3 ? 1 : 0,
                    (i / 2) % 3, i % 4 == 1, ColorRGBAf(float(i % 5) / 4.0f, 1.0f, 0.5f, 1.0f)};
    };
    const float clip[4] = {5.0f, 5.0f, 30.0f, 40.0f};
    // Sets each property the quads differ in, including an explicit end of clipping. Quad 0, for
    // example, is clipped before and not after, so without the else branch it would keep the old
    // clip and the two canvases would differ for a reason that is not batching.
    const auto apply = [&](CanvasRenderer& renderer, const Quad& quad) {
        renderer.SetMesh(&NewQuadMesh(quad.rect, quad.z));
        renderer.SetMaterial(materials[quad.material], 0);
        renderer.SetTexture(textures[quad.texture]);
        renderer.SetColor(quad.color);
        if (quad.clipped)
            renderer.EnableRectClipping(clip);
        else
            renderer.DisableRectClipping();
    };
    // New renderers go through the same setters as changed ones, so both canvases get their
    // content by the same path. The mesh passed at creation is replaced at once by the one apply
    // sets.
    const auto add = [&](Canvas& canvas, const Quad& quad) -> CanvasRenderer& {
        CanvasRenderer& renderer = NewMeshRenderer(TransformOfCanvas(canvas), NewQuadMesh(quad.rect, quad.z), materials[0], textures[0]);
        apply(renderer, quad);
        return renderer;
    };
    // The count grows from 40 to 60 as well, so the kept buffers must also take more entries than
    // they held.
    constexpr int32_t kBefore = 40;
    constexpr int32_t kAfter = 60;
    Canvas& changed = NewCanvas(Canvas::kRenderModeOverlay);
    std::vector<CanvasRenderer*> renderers;
    for (int32_t i = 0; i < kBefore; ++i)
        renderers.push_back(&add(changed, before(i)));
    // This first rebuild fills the grid, the sort buffers and the sheets with the old content.
    // Without it the changed canvas would have nothing to reuse and the comparison would show
    // nothing.
    EXPECT_EQ(Batch(changed).sortRecords.size(), size_t(kBefore));
    for (int32_t i = 0; i < kAfter; ++i)
        if (i < kBefore)
            apply(*renderers[size_t(i)], after(i));
        else
            add(changed, after(i));
    // The fresh canvas is filled before the next frame runs, so both canvases are rebuilt in that
    // same frame.
    Canvas& fresh = NewCanvas(Canvas::kRenderModeOverlay);
    for (int32_t i = 0; i < kAfter; ++i)
        add(fresh, after(i));
    // The frame run by Batch rebuilds both canvases, but only the one passed is synchronised. The
    // fresh one is therefore completed by hand on the next line instead of running another frame.
    const BatchingResult reused = ResultOf(Batch(changed));
    SyncCanvasBatchesForDrawing(fresh.GetBatchData());
    const BatchingResult made = ResultOf(fresh.GetBatchData());
    ASSERT_EQ(made.order.size(), size_t(kAfter));
    // The content is layered and mixed enough that the comparison means something.
    EXPECT_GT(*std::max_element(made.depths.begin(), made.depths.end()), 3);
    // Four numbers make one sub-batch, so this asks for at least nine of them.
    EXPECT_GT(made.ranges.size() / 4, 8u);
    EXPECT_EQ(reused.order, made.order);
    EXPECT_EQ(reused.depths, made.depths);
    EXPECT_EQ(reused.batches, made.batches);
    EXPECT_EQ(reused.ranges, made.ranges);
    EXPECT_EQ(reused.sheetNamesAndTextures, made.sheetNamesAndTextures);
    EXPECT_EQ(reused.sheetFloats, made.sheetFloats);
    // The bytes are compared as a whole, so a failure says only that they differ and does not
    // print thousands of them.
    EXPECT_TRUE(reused.vertexBytes == made.vertexBytes);
    EXPECT_TRUE(reused.indexBytes == made.indexBytes);
}

// A rebuild after colour changes and moves alone rewrites only the redrawn elements' vertices in
// the geometry kept from the rebuild before: whatever changed, the canvas batches exactly as a
// whole rebuild of the same content does, and where only colours changed, or moves that leave
// every overlap as it was, only their items were written. A move onto other quads or off them
// changes depths and the order, and takes a whole rebuild.
TEST_F(CanvasBatchingTest, ARebuildAfterColourChangesAndMovesBatchesLikeAWholeRebuild)
{
    // The canvas under test with the objects a case may change. Renderers are numbered in creation
    // order from 0 to 23, a before step may append more, and the case functions rely on these
    // numbers.
    struct Scene
    {
        Canvas* canvas;
        Material* materials[2];
        std::vector<CanvasRenderer*> renderers;
    };
    // One change made between two rebuilds. The before step runs ahead of the rebuild that keeps
    // the geometry, change runs after it, and redrawnItems states which path the last rebuild is
    // expected to take.
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> change;
        // Items rewritten by a redrawing; -1 for a whole rebuild (which names none).
        int32_t redrawnItems;
        // Run before the rebuild that keeps the geometry.
        std::function<void(Scene&)> before = nullptr;
        // The whole rebuild compared with keeps the elements as they are (an inactive renderer's
        // stays until a re-ordering).
        bool wholeKeepsOrder = false;
        // The change moves draws to other depths or places in the order (a move that changes
        // what overlaps what need not).
        bool reorders = false;
    };
    const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
    // Adds to the local position instead of setting it, so the quad keeps its place in the grid
    // and a case states only the difference.
    const auto moveBy = [](Scene& scene, size_t renderer, const Vector3f& offset) {
        Transform& transform = *scene.renderers[renderer]->GetGameObject().QueryTransform();
        transform.SetLocalPosition(transform.GetLocalPosition() + offset);
    };
    // The first count drawn quads past the one with a pop instruction moved a little each, which
    // keeps every overlap.
    const auto moveEach = [&](Scene& scene, int32_t count) {
        // Counts only quads that are drawn once: 0 has a pop instruction and would count twice, 8
        // is culled and 9 is transparent. Sixteen moves therefore reach renderers 1 to 7 and 10 to
        // 18, and seventeen also take 19.
        for (size_t renderer = 1; count > 0; ++renderer)
            if (renderer != 8 && renderer != 9)
            {
                // Neighbours overlap by 10 and quads two columns apart have a gap of 20. Half a
                // unit turns these into at least 9.5 and 19.5, so no overlap begins or ends.
                moveBy(scene, renderer, Vector3f(0.5f, 0.5f, 0.0f));
                --count;
            }
    };
    // A material identifier that a material takes again after the one first made under it went.
    constexpr int32_t kComingBackMaterialID = 424242;
    // Two limits between redrawing and a whole rebuild are pinned here. Sixteen moved quads are
    // redrawn and seventeen are not. Renderer 6 spans 0 to 40: moved by 3 it meets the same
    // neighbours, moved by 25 it reaches 65 and meets the column that starts at 60. Renderer 7
    // moved by 10 starts at 40, just where the first column ends, and so loses an overlap.
    // Renderer 0 counts as two items because its pop instruction draws it a second time.
    const Case cases[] = {
        {"one colour", [&](Scene& scene) { scene.renderers[5]->SetColor(orange); }, 1},
        {"a renderer with a pop instruction", [&](Scene& scene) { scene.renderers[0]->SetColor(orange); }, 2},
        {"two renderers, one set twice",
         [&](Scene& scene) {
             // Renderer 2 is set twice but must be listed once, which leaves two items. The colour
             // drawn is the one set last.
             scene.renderers[2]->SetColor(orange);
             scene.renderers[7]->SetColor(orange);
             scene.renderers[2]->SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f));
         },
         2},
        {"a culled element and a drawn one",
         [&](Scene& scene) {
             // Renderer 8 is culled and has no item to rewrite, so its new colour must neither add
             // to the count nor force a whole rebuild.
             scene.renderers[8]->SetColor(orange);
             scene.renderers[5]->SetColor(orange);
         },
         1},
        {"an element vanishes", [&](Scene& scene) { scene.renderers[4]->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f)); }, -1},
        {"an element appears", [&](Scene& scene) { scene.renderers[9]->SetColor(orange); }, -1},
        {"a colour and a move that keeps what the quad overlaps",
         [&](Scene& scene) {
             scene.renderers[5]->SetColor(orange);
             // The quad moves from 0..40 and 30..70 to 3..43 and 34..74. It still reaches past 30
             // into the next column, below 40 into the row before and above 60 into the row after,
             // so each overlap stays and only two items are written.
             moveBy(scene, 6, Vector3f(3.0f, 4.0f, 0.0f));
         },
         2},
        {"a move of a renderer with a pop instruction", [&](Scene& scene) { moveBy(scene, 0, Vector3f(2.0f, 3.0f, 0.0f)); }, 2},
        {"two moves and the canvas's bounds grow",
         [&](Scene& scene) {
             // The last quad ends the grid at 190 and 130. Moved by 5 it reaches 195 and 135 and
             // still overlaps its neighbours, so the bounds must grow although only two items are
             // rewritten.
             moveBy(scene, 23, Vector3f(5.0f, 5.0f, 0.0f));
             moveBy(scene, 14, Vector3f(-1.0f, 2.0f, 0.0f));
         },
         2},
        {"sixteen quads moved by half a unit", [&](Scene& scene) { moveEach(scene, 16); }, 16},
        {"seventeen quads moved by half a unit", [&](Scene& scene) { moveEach(scene, 17); }, -1},
        {"a move onto other quads", [&](Scene& scene) { moveBy(scene, 6, Vector3f(25.0f, 0.0f, 0.0f)); }, -1, nullptr, false, true},
        {"the first quad moved over the middle", [&](Scene& scene) { moveBy(scene, 0, Vector3f(65.0f, 35.0f, 0.0f)); }, -1},
        {"a move off every other quad", [&](Scene& scene) { moveBy(scene, 23, Vector3f(400.0f, 300.0f, 0.0f)); }, -1, nullptr, false, true},
        {"a move that leaves two quads touching edge to edge only",
         [&](Scene& scene) { moveBy(scene, 7, Vector3f(10.0f, 0.0f, 0.0f)); }, -1, nullptr, false, true},
        {"a move off the canvas plane", [&](Scene& scene) { moveBy(scene, 6, Vector3f(3.0f, 4.0f, 0.5f)); }, -1, nullptr, false, true},
        {"a move to a place that is not finite",
         [&](Scene& scene) { moveBy(scene, 6, Vector3f(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f)); }, -1},
        {"a move and a clip",
         [&](Scene& scene) {
             // This move alone would be redrawn, as the same move in an earlier case is. The clip
             // set with it is what demands the whole rebuild.
             moveBy(scene, 6, Vector3f(3.0f, 4.0f, 0.0f));
             const float clip[4] = {0.0f, 0.0f, 100.0f, 100.0f};
             scene.renderers[6]->EnableRectClipping(clip);
         },
         -1},
        {"a colour and a sibling order change",
         [&](Scene& scene) {
             scene.renderers[5]->SetColor(orange);
             // Renderer 20 comes to the front of the siblings, so the elements after it shift
             // although nothing about their geometry changed. Items found at their old places
             // would be the wrong ones.
             scene.renderers[20]->GetGameObject().QueryTransform()->SetSiblingIndex(0);
             // The re-ordering itself moves the content version on.
             const CanvasElementList& list = scene.canvas->GetElementList();
             // Taken as a copy, because list refers to the live element list and would show the
             // new version after the re-ordering.
             const uint32_t before = list.contentVersion;
             // Called directly, so the version is checked before the frame gets a chance to change
             // it for another reason.
             scene.canvas->ReorderElements();
             EXPECT_NE(list.contentVersion, before);
         },
         -1},
        {"a colour and another mesh",
         [&](Scene& scene) {
             scene.renderers[5]->SetColor(orange);
             // The new mesh is 90 by 20 at the origin, so the vertices, the overlaps and the
             // bounds of this element can all change.
             scene.renderers[6]->SetMesh(&NewQuadMesh(Rectf(0, 0, 90, 20)));
         },
         -1},
        {"a drawn material destroyed",
         [&](Scene& scene) {
             scene.renderers[5]->SetColor(orange);
             // Quads 3, 10 and 17 use this material and lose their draws. The pointer in the scene
             // dangles afterwards and is not used again in this case.
             Object::DestroySingle(scene.materials[1]);
         },
         -1},
        {"a colour and the canvas's group alpha",
         [&](Scene& scene) {
             scene.renderers[5]->SetColor(orange);
             std::string error;
             auto* group = static_cast<CanvasGroup*>(
                 ProduceAndAttachComponent(scene.canvas->GetGameObject(), CanvasGroup::kClassID, error));
             ASSERT_NE(group, nullptr) << error;
             // The group sits on the canvas's own object, so its alpha reaches each element and
             // not only the recoloured one.
             group->SetAlpha(0.5f);
         },
         -1},
        {"a colour while an inactive renderer's mesh is refilled in place",
         [&](Scene& scene) {
             // Renderer 6 already draws this same rectangle. Only the texture coordinates set
             // below differ, so the change cannot be noticed from positions or bounds.
             Mesh& mesh = NewQuadMesh(Rectf(0, 30, 40, 40));
             const float uvs[] = {1, 1, 1, 0, 0, 0, 0, 1};
             mesh.SetUVs(0, uvs, 2, 4);
             scene.renderers[6]->SetMesh(&mesh);
             scene.renderers[5]->SetColor(orange);
         },
         -1, [&](Scene& scene) { scene.renderers[6]->GetGameObject().SetActive(false); }, true},
        {"a colour and moved bits alone, as a canvas's move leaves them",
         [&](Scene& scene) {
             // Renderer 24 is the quad appended by the before step under a group of its own. The
             // group is moved and not the quad, so the quad's local position stays the same while
             // its place on the canvas changes.
             scene.renderers[24]->SetCanvasMoved();
             scene.renderers[24]->GetGameObject().QueryTransform()->GetParent()->SetLocalPosition(Vector3f(7.0f, 3.0f, 0.0f));
             scene.renderers[5]->SetColor(orange);
         },
         -1,
         [&](Scene& scene) {
             Transform& group = *CreateGameObject("Group", {"RectTransform"}).QueryTransform();
             group.SetParent(&TransformOfCanvas(*scene.canvas));
             // The list held 24 renderers, so this one gets index 24, which the change step uses.
             scene.renderers.push_back(&NewQuad(group, Rectf(10, 10, 40, 40), kWhite, scene.materials[0], nullptr));
             // Attached, so that the next rebuild is a recolouring's again.
             Batch(*scene.canvas);
         }},
        {"a colour and a dropped draw's material live again",
         [&](Scene& scene) {
             // The new material takes the identifier renderer 11 still refers to, so a draw that
             // was dropped must come back. The recolouring alone would not touch that renderer.
             ASSERT_NE(CreateObject<Material>(kMemBaseObject, kCreateObjectDefault, kComingBackMaterialID), nullptr);
             scene.renderers[5]->SetColor(orange);
         },
         -1,
         [&](Scene& scene) {
             Material* material = CreateObject<Material>(kMemBaseObject, kCreateObjectDefault, kComingBackMaterialID);
             ASSERT_NE(material, nullptr);
             // The renderer gets the material while it is alive, and destroying it on the next
             // line leaves the renderer with an identifier that finds nothing. Its draw is dropped
             // in the rebuild that keeps the geometry.
             scene.renderers[11]->SetMaterial(material, 0);
             Object::DestroySingle(material);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.canvas = &NewCanvas(Canvas::kRenderModeOverlay);
        scene.materials[0] = NewMaterial();
        scene.materials[1] = NewMaterial();
        Texture2D* textures[3] = {NewTexture(), NewTexture(), NewTexture()};
        // Overlapping quads: several depths, both materials, three textures; the tenth unseen.
        for (int32_t i = 0; i < 24; ++i)
        {
            // Six columns and four rows at a spacing of 30 with quads of 40, so each overlaps its
            // direct neighbours by 10. The cases' offsets are chosen against these numbers.
            const Rectf rect(float(i % 6) * 30.0f, float(i / 6) * 30.0f, 40.0f, 40.0f);
            const ColorRGBAf color(float(i % 5) / 4.0f, 1.0f, 0.5f, i == 9 ? 0.0f : 1.0f);
            scene.renderers.push_back(&NewQuad(TransformOfCanvas(*scene.canvas), rect, color,
                                               scene.materials[i % 7 == 3 ? 1 : 0], textures[i % 3]));
        }
        // Renderer 0 is drawn once before and once after its children. The count of pop materials
        // is set before the material, so that slot 0 exists when it is filled.
        scene.renderers[0]->SetHasPopInstruction(true);
        scene.renderers[0]->SetPopMaterialCount(1);
        scene.renderers[0]->SetPopMaterial(scene.materials[0], 0);
        scene.renderers[8]->SetCull(true);
        // The first rebuild attaches the elements and is a whole one. The before step comes after
        // it, so it acts on a canvas that is already batched.
        Batch(*scene.canvas);
        if (c.before)
            c.before(scene);
        // The first recolouring keeps its geometry.
        scene.renderers[1]->SetColor(kWhite);
        // ResultOf copies, so kept still shows the state before the change when it is compared at
        // the end.
        const BatchingResult kept = ResultOf(Batch(*scene.canvas));
        c.change(scene);
        CanvasBatchData& data = Batch(*scene.canvas);
        // A whole rebuild lists no redrawn items, so the expected -1 becomes 0 here. A case that
        // takes the wrong path fails on this line even when its drawing is right.
        EXPECT_EQ(data.kept.redrawnItems.size(), size_t(std::max(c.redrawnItems, 0)));
        // Must be taken before the canvas is marked again, because the rebuild for comparison
        // writes into the same data.
        const BatchingResult redrawn = ResultOf(data);
        // Marking only the batches rebuilds them over the elements as they stand. Re-ordering also
        // collects the elements anew and would drop an inactive renderer, which would compare two
        // different lists.
        if (c.wholeKeepsOrder)
            scene.canvas->GetElementList().Mark(CanvasElementList::kRebuildBatches);
        else
            scene.canvas->MarkForReorderAndRebuild();
        const BatchingResult whole = ResultOf(Batch(*scene.canvas));
        EXPECT_GT(whole.ranges.size() / 4, 3u);
        EXPECT_EQ(redrawn.order, whole.order);
        EXPECT_EQ(redrawn.depths, whole.depths);
        EXPECT_EQ(redrawn.batches, whole.batches);
        EXPECT_EQ(redrawn.ranges, whole.ranges);
        EXPECT_EQ(redrawn.sheetFloats, whole.sheetFloats);
        EXPECT_EQ(redrawn.sheetNamesAndTextures, whole.sheetNamesAndTextures);
        EXPECT_TRUE(redrawn.vertexBytes == whole.vertexBytes);
        EXPECT_TRUE(redrawn.indexBytes == whole.indexBytes);
        // The bounds are part of the comparison because redrawing updates them on its own path. In
        // the case with a value that is not a number this also shows that it did not get into
        // them, since it would not equal itself.
        EXPECT_EQ(redrawn.bounds, whole.bounds);
        // Makes sure these cases really change the drawing order or a depth. Otherwise a rebuild
        // that wrongly kept the old order could still match.
        if (c.reorders)
        {
            EXPECT_TRUE(redrawn.order != kept.order || redrawn.depths != kept.depths);
        }
        // Hierarchies first: a case's canvas group tells the renderers below it when it goes.
        DestroyRootHierarchies();
        DestroyAllLiveObjects();
    }
}

// The batching of many quads against a plain reading of its rules, without a grid: a flat entry
// takes the greatest depth among the earlier entries (since the last one off the plane) it
// overlaps, one more unless it can share a batch with every overlapped entry of that depth; one
// off the plane goes above everything before it and the entries after it start above it. Then the
// order is by depth, material, texture and place; batches run over one material and sub-batches
// over entries that can share one. Scenes: sparse, dense (many entries to a cell) and a few large
// quads among many small ones (the coarse cell).
TEST_F(CanvasBatchingTest, ManyQuadsBatchAsTheRulesSayWithoutAGrid)
{
    Material* materials[2] = {NewMaterial(), NewMaterial()};
    Texture2D* textures[4] = {NewTexture(), NewTexture(), NewTexture(), NewTexture(kTexFormatAlpha8)};
    const float clips[2][4] = {{0.0f, 0.0f, 300.0f, 200.0f}, {50.0f, 50.0f, 100.0f, 100.0f}};
    // The plain values from which the reference below works out depths and batches without asking
    // the canvas. A negative clip means the quad is not clipped, otherwise it is an index into
    // clips.
    struct Quad
    {
        Rectf rect;
        bool flat;
        int32_t material, texture, clip;
    };
    // A fixed seed gives the same scenes in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The low bits of such a
    // generator repeat after few steps, so the lowest eight are shifted out. The result lies
    // between 0 and range - 1, and range must not be 0.
    const auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // Sizes run from smallest to largest and positions from 0 up to area. A largeEvery of 0 means
    // no large quads.
    struct Scene
    {
        const char* name;
        int32_t count;
        float area, smallest, largest;
        int32_t largeEvery;
    };
    // The largest scene has 3000 quads and 12000 vertices, well within a 16-bit index. The
    // reference below therefore needs no rule for splitting at the index range.
    for (const Scene scene : {Scene{"sparse", 3000, 900.0f, 4.0f, 60.0f, 0}, Scene{"dense", 2000, 60.0f, 2.0f, 6.0f, 0},
                              Scene{"large among small", 2500, 700.0f, 3.0f, 10.0f, 250}})
    {
        SCOPED_TRACE(scene.name);
        Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
        std::vector<Quad> quads;
        for (int32_t i = 0; i < scene.count; ++i)
        {
            // With 250 this picks quads 7, 257, 507 and so on, ten of the 2500. The comparison
            // with 0 comes first because it also guards the division.
            const bool large = scene.largeEvery > 0 && i % scene.largeEvery == 7;
            // Sizes go in quarter steps, and the added 1 lets the largest one occur. For the
            // sparse scene that is 225 values from 0 to 56, added to 4. Steps like these are exact
            // in a float, so edges that meet do so exactly. A large quad takes six tenths of the
            // area instead, 420 units in the third scene.
            const float size = large ? scene.area * 0.6f : scene.smallest + float(next(uint32_t((scene.largest - scene.smallest) * 4.0f) + 1)) * 0.25f;
            const float x = float(next(uint32_t(scene.area * 4.0f))) * 0.25f;
            const float y = float(next(uint32_t(scene.area * 4.0f))) * 0.25f;
            // The values in braces are evaluated from left to right, so the random numbers are
            // drawn in a fixed order. About one quad in 300 is off the plane, one in five has the
            // second material, and two in three are not clipped, because four of the six clip
            // values are negative.
            const Quad quad{Rectf(x, y, size, size * (0.5f + float(next(3)) * 0.5f)), next(300) != 0, int32_t(next(5) == 0),
                            int32_t(next(4)), int32_t(next(6)) - 4};
            quads.push_back(quad);
            CanvasRenderer& renderer = NewQuad(TransformOfCanvas(canvas), quad.rect, kWhite, materials[quad.material],
                                               textures[quad.texture], quad.flat ? 0.0f : 0.5f);
            if (quad.clip >= 0)
                renderer.EnableRectClipping(clips[quad.clip]);
        }
        const CanvasBatchData& data = Batch(canvas);

        // Tells whether second may join a sub-batch that already holds first. Only second has to
        // lie on the plane, so the order of the arguments matters: an entry off the plane may open
        // a sub-batch but not join one. Negative clips from -4 to -1 all mean unclipped, so their
        // signs are compared before their values.
        const auto canShare = [&](const Quad& first, const Quad& second) {
            return second.flat && first.material == second.material && first.texture == second.texture &&
                   (first.clip >= 0) == (second.clip >= 0) && (first.clip < 0 || first.clip == second.clip);
        };
        // The comparisons are strict, so quads that share only an edge or a corner do not overlap.
        const auto overlaps = [](const Rectf& a, const Rectf& b) {
            return a.x + a.width > b.x && a.y + a.height > b.y && a.x < b.x + b.width && a.y < b.y + b.height;
        };
        std::vector<int32_t> depths(quads.size());
        int32_t maxDepth = 0;
        // The depth at which the entries since the last one off the plane start. Depths are
        // compared relative to it.
        int32_t base = 0;
        // The first entry that later ones are tested against. Entries before it lie below base and
        // cannot matter any more.
        size_t gridStart = 0;
        bool inRun = false;
        for (size_t i = 0; i < quads.size(); ++i)
        {
            if (!quads[i].flat)
            {
                // Each entry off the plane takes the next depth of its own, even when several
                // follow each other. Counting up first gives depth 1 even to one that comes first
                // of all.
                depths[i] = ++maxDepth;
                inRun = true;
                continue;
            }
            if (inRun)
            {
                // Done once by the first flat entry after such a run. With depths 0 and then 1 for
                // the entry off the plane, base becomes 2 and this entry is tested against
                // nothing.
                base = maxDepth + 1;
                gridStart = i;
                inRun = false;
            }
            // -1 stands for no overlap yet, so an overlapped entry at relative depth 0 is already
            // greater.
            int32_t greatest = -1;
            bool shares = true;
            for (size_t j = gridStart; j < i; ++j)
                if (overlaps(quads[i].rect, quads[j].rect))
                {
                    // Not negative, because the entries from gridStart on are flat and were given
                    // depths from base upwards.
                    const int32_t depth = depths[j] - base;
                    // A greater depth discards the verdict collected so far, while an equal one
                    // must agree with it. If two entries at the greatest depth are overlapped and
                    // only one can share, the new entry still has to go above both.
                    if (depth > greatest)
                        shares = canShare(quads[j], quads[i]);
                    else if (depth == greatest)
                        shares = shares && canShare(quads[j], quads[i]);
                    greatest = std::max(greatest, depth);
                }
            // Without an overlap the entry starts at base. Otherwise it joins the greatest depth
            // when it can share there, or goes one above. With base 2 and a greatest relative
            // depth of 1 that gives 3 or 4.
            depths[i] = base + (greatest < 0 ? 0 : shares ? greatest : greatest + 1);
            maxDepth = std::max(maxDepth, depths[i]);
        }
        const auto materialOf = [&](int32_t i) { return materials[quads[size_t(i)].material]->GetInstanceID(); };
        const auto textureOf = [&](int32_t i) { return uint32_t(textures[quads[size_t(i)].texture]->GetTextureID()); };
        std::vector<int32_t> order(quads.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int32_t(i);
        // Stable, so entries equal in depth, material and texture keep their element order, which
        // is the last of the rules.
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            if (depths[size_t(a)] != depths[size_t(b)])
                return depths[size_t(a)] < depths[size_t(b)];
            if (materialOf(a) != materialOf(b))
                return materialOf(a) < materialOf(b);
            return textureOf(a) < textureOf(b);
        });
        std::vector<int32_t> expectedBatches;
        std::vector<uint32_t> expectedRanges;
        uint32_t vertices = 0;
        // The loop has no step of its own. The inner loop moves i past at least one entry each
        // time, because the material it looks for is taken from the entry at i.
        for (size_t i = 0; i < order.size();)
        {
            const int32_t material = quads[size_t(order[i])].material;
            // The number of sub-batches written so far is the index of the next one.
            const int32_t firstSubBatch = int32_t(expectedRanges.size() / 4);
            while (i < order.size() && quads[size_t(order[i])].material == material)
            {
                size_t j = i + 1;
                // Candidates are compared with the entry that opened the sub-batch and not with
                // their neighbour. Material, texture and clip must be equal, so this comes to the
                // same thing.
                while (j < order.size() && canShare(quads[size_t(order[i])], quads[size_t(order[j])]))
                    ++j;
                // Each quad has 4 vertices and 6 indices of 2 bytes. After three quads vertices is
                // 12, so the next sub-batch starts at index byte 12 / 4 * 12 = 36 with base vertex
                // 12.
                expectedRanges.insert(expectedRanges.end(), {vertices / 4 * 12, uint32_t(j - i) * 6, vertices, uint32_t(j - i) * 4});
                vertices += uint32_t(j - i) * 4;
                i = j;
            }
            expectedBatches.insert(expectedBatches.end(),
                                   {0, materials[material]->GetInstanceID(), firstSubBatch, int32_t(expectedRanges.size() / 4) - firstSubBatch});
        }

        std::vector<int32_t> sortedOrder, sortedDepths, expectedDepths;
        for (const CanvasSortRecord& record : data.sortRecords)
        {
            sortedOrder.push_back(record.index);
            sortedDepths.push_back(record.depth);
        }
        for (const int32_t i : order)
            expectedDepths.push_back(depths[size_t(i)]);
        // A scene without layers would match even if the depths were computed wrongly, so each one
        // has to reach at least depth 6.
        EXPECT_GT(*std::max_element(depths.begin(), depths.end()), 5);
        EXPECT_EQ(sortedOrder, order);
        EXPECT_EQ(sortedDepths, expectedDepths);
        std::vector<int32_t> batches;
        for (const CanvasBatch& batch : data.batches)
            batches.insert(batches.end(), {batch.nestedCanvasMarker, batch.materialID, batch.firstSubBatch, batch.subBatchCount});
        EXPECT_EQ(batches, expectedBatches);
        std::vector<uint32_t> ranges;
        for (int32_t s = 0; s < data.usedSubBatches; ++s)
        {
            const DrawBuffersRange& range = data.subBatches[size_t(s)].range;
            ranges.insert(ranges.end(), {range.firstIndexByte, range.indexCount, uint32_t(range.baseVertex), range.vertexCount});
        }
        EXPECT_EQ(ranges, expectedRanges);
        // Only the canvas and what hangs below it goes. The materials and textures were made once
        // before the loop and serve the next scene too.
        DestroyRootHierarchies();
    }
}

// With the alpha-only format the sheet must add one to red, green and blue and nothing to alpha,
// so the colour comes out white and the coverage is still the texture's. The second format shows
// that an ordinary colour texture gets nothing added.
TEST_F(CanvasBatchingTest, AnAlphaOnlyTextureAddsWhiteToTheTexel)
{
    for (const int32_t format : {int32_t(kTexFormatAlpha8), int32_t(kTexFormatRGBA32)})
    {
        SCOPED_TRACE(format);
        Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
        NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, NewMaterial(), NewTexture(format));
        const CanvasBatchData& data = Batch(canvas);
        ASSERT_EQ(data.usedSubBatches, 1);
        const ShaderPropertySheet& sheet = *data.subBatches[0].sheet;
        const int32_t at = sheet.FindVector(PropertyNameToId("_TextureSampleAdd"));
        // A missing property has no position to read from, so the test stops here before
        // GetVector.
        ASSERT_GE(at, 0);
        const ShaderVector4 add = sheet.GetVector(at);
        const float expected = format == kTexFormatAlpha8 ? 1.0f : 0.0f;
        EXPECT_EQ(add.x, expected);
        EXPECT_EQ(add.y, expected);
        EXPECT_EQ(add.z, expected);
        EXPECT_EQ(add.w, 0.0f);
        DestroyAllLiveObjects();
    }
}

// The nested canvas has no group itself and is hidden through the one on its parent. Making the
// parent opaque again must bring both back.
TEST_F(CanvasBatchingTest, AGroupOfAlphaZeroOnTheCanvasSchedulesNothingForItOrItsNestedCanvases)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Canvas& nested = NewCanvas(Canvas::kRenderModeOverlay, &TransformOfCanvas(canvas));
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, material, texture);
    NewQuad(TransformOfCanvas(nested), Rectf(0, 0, 50, 50), kWhite, material, texture);
    std::string error;
    auto* group = static_cast<CanvasGroup*>(ProduceAndAttachComponent(canvas.GetGameObject(), CanvasGroup::kClassID, error));
    ASSERT_NE(group, nullptr) << error;
    group->SetAlpha(0.0f);
    EXPECT_TRUE(Batch(canvas).batches.empty());
    // The value 0 means that no geometry job was scheduled, which is more than an empty result
    // from one that ran.
    EXPECT_EQ(canvas.GetBatchData().geometryJob.value, 0u);
    EXPECT_TRUE(Batch(nested).batches.empty());
    group->SetAlpha(1.0f);
    // Both canvases are marked, so the next frame collects and batches them anew, whatever the
    // change of alpha did by itself.
    canvas.MarkForReorderAndRebuild();
    nested.MarkForReorderAndRebuild();
    EXPECT_FALSE(Batch(canvas).batches.empty());
    // Read without another Batch, because the frame run for the parent also covers the nested
    // canvas.
    EXPECT_FALSE(nested.GetBatchData().batches.empty());
}

TEST_F(CanvasBatchingTest, AnElementWithBoundsThatAreNotFiniteIsNotDrawn)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, material, texture);
    CanvasRenderer& broken = NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, material, texture);
    // One scale component that is not a number spoils the bounds of this element only. The first
    // quad occupies the same place and must still be drawn, which leaves 4 vertices instead of 8.
    broken.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f));
    const CanvasBatchData& data = Batch(canvas);
    ASSERT_EQ(data.usedSubBatches, 1);
    EXPECT_EQ(data.subBatches[0].range.vertexCount, 4u);
}

TEST_F(CanvasBatchingTest, ABucketSizeThatIsNegativeOrNotANumberCountsAsTheDefault)
{
    // Zero is replaced by the default as well, so a caller that never set a size gets 0.1.
    EXPECT_EQ(EffectiveBucketSize(0.0f), 0.1f);
    EXPECT_EQ(EffectiveBucketSize(-3.0f), 0.1f);
    // This value compares false with every number, so a plain test for less than or equal to zero
    // would let it through.
    EXPECT_EQ(EffectiveBucketSize(std::numeric_limits<float>::quiet_NaN()), 0.1f);
    EXPECT_EQ(EffectiveBucketSize(0.25f), 0.25f);
}

// The vertices of the canvas's vertex buffer, in drawing order.
std::vector<UIVertex> DrawnVertices(const CanvasBatchData& data)
{
    // The device stores raw bytes, so the vertices are copied into real records instead of casting
    // the pointer. Bytes at the end that do not fill a whole record would be left out.
    const std::vector<uint8_t>& bytes = RecordingGfxDevice::GetBufferBytes(*data.vertexBuffer);
    std::vector<UIVertex> vertices(bytes.size() / sizeof(UIVertex));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(UIVertex));
    return vertices;
}

// The same quad as its channels set one by one, its second uv set with three components: a block
// laid out unlike a UIVertex record, read channel by channel.
Mesh& NewQuadMeshChannelByChannel(const ImageQuadVertices& quad)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    mesh.SetVertices(quad.positions, 4);
    mesh.SetColors32(quad.colors, 4);
    // Passes the address of the first coordinate and lets the mesh read four pairs from there,
    // which needs the vectors to lie next to each other without gaps.
    mesh.SetUVs(0, &quad.uv0[0].x, 2, 4);
    float uv1[12];
    for (int v = 0; v < 4; ++v)
    {
        uv1[3 * v] = quad.uv1[v].x;
        uv1[3 * v + 1] = quad.uv1[v].y;
        // A conspicuous third component that the canvas vertices must not take over. If it got
        // into a record, the byte comparison of the two layouts would show it.
        uv1[3 * v + 2] = 7.0f;
    }
    mesh.SetUVs(1, uv1, 3, 4);
    mesh.SetNormals(quad.normals, 4);
    mesh.SetTangents(quad.tangents, 4);
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
    return mesh;
}

// The same quad is drawn from two memory layouts, each on a canvas of its own. The first result is
// checked against numbers worked out by hand, and the second has to equal the first byte for byte.
TEST_F(CanvasBatchingTest, AnImageQuadInTheRecordLayoutIsWrittenAsTheSameQuadReadChannelByChannel)
{
    // The sides 40 and 30 give a diagonal of 50, which makes the check on distances below easy to
    // follow.
    ImageQuadVertices quad(Rectf(10, 20, 40, 30));
    quad.colors[1] = ColorRGBA32(255, 0, 0, 255);
    quad.colors[2] = ColorRGBA32(0, 128, 255, 64);
    quad.colors[3] = quad.colors[2];
    quad.uv1[2] = Vector2f(0.25f, 0.75f);
    // Already of unit length, since 0.36 + 0.64 = 1. A quarter turn about z takes it to (0, 0.6,
    // -0.8).
    quad.normals[2] = Vector3f(0.6f, 0.0f, -0.8f);
    // The direction (0, 1, 0) turns to (-1, 0, 0). The fourth component is not part of the
    // direction and must come through unchanged.
    quad.tangents[1] = Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    struct Layout
    {
        const char* name;
        Mesh& (*make)(const ImageQuadVertices&);
    };
    const Layout layouts[] = {{"whole records", &NewImageQuadMesh}, {"channel by channel", &NewQuadMeshChannelByChannel}};
    std::vector<std::vector<UIVertex>> written;
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
        Mesh& mesh = layout.make(quad);
        // Checks that the two meshes really are laid out differently, so that both ways of reading
        // are used. Comparing addresses works because the loop variable is a reference into the
        // array.
        EXPECT_EQ(mesh.GetVertexData().GetStream(0).stride == sizeof(UIVertex), &layout == &layouts[0]);
        CanvasRenderer& renderer = NewMeshRenderer(TransformOfCanvas(canvas), mesh, material, texture);
        renderer.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
        Transform& transform = *renderer.GetGameObject().QueryTransform();
        transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f));
        transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        // DrawnVertices returns a copy, so the first canvas's vertices remain available for the
        // comparison at the end.
        written.push_back(DrawnVertices(Batch(canvas)));
        ASSERT_EQ(written.back().size(), 4u);
    }
    const std::vector<UIVertex>& records = written[0];
    // Turned a quarter about z and scaled by 2: the directions turn and stay unit length, the
    // corners keep their distances twice over, colours take the renderer's alpha.
    EXPECT_NEAR(records[2].normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(records[2].normal.y, 0.6f, 1e-5f);
    EXPECT_NEAR(records[2].normal.z, -0.8f, 1e-5f);
    EXPECT_NEAR(records[1].tangent[0], -1.0f, 1e-5f);
    EXPECT_NEAR(records[1].tangent[1], 0.0f, 1e-5f);
    EXPECT_EQ(records[1].tangent[3], 1.0f);
    // Corners 0 and 2 lie opposite each other, 50 apart in the mesh and 100 after the scaling. A
    // distance is compared because it does not depend on where the canvas puts the quad.
    EXPECT_NEAR(Magnitude(records[2].position - records[0].position), 2.0f * 50.0f, 1e-3f);
    // Half of alpha 255 is 127.5, which is rounded up to 128. The renderer's colour is white, so
    // red stays as it was.
    EXPECT_EQ(GetUIVertexColor(records[1]), ColorRGBA32(255, 0, 0, 128));
    EXPECT_EQ(GetUIVertexColor(records[3]), GetUIVertexColor(records[2]));
    EXPECT_EQ(records[2].uv1.x, 0.25f);
    EXPECT_EQ(records[2].uv1.y, 0.75f);
    EXPECT_EQ(records[3].uv0.x, 1.0f);
    for (size_t v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::memcmp(&written[0][v], &written[1][v], sizeof(UIVertex)), 0);
    }
}

// Alpha values are turned into a byte, and a value that is not a number has no byte of its own. It
// is to count as 0, while numbers outside 0 to 1 go to the nearer end and 0.5 becomes 127.5,
// rounded to 128.
TEST_F(CanvasBatchingTest, ACanvasAlphaThatIsNotANumberTintsTheVerticesTransparent)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, NewMaterial(), NewTexture());
    // This frame fills the canvas's element list, which the requests below reuse.
    Batch(canvas);
    const CanvasElementList& list = canvas.GetElementList();
    const struct
    {
        float alpha;
        uint8_t expected;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {0.5f, 128}, {2.0f, 255}, {-1.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        // A separate record for each pass, batched by a direct call. That way the alpha reaches
        // the batching exactly as given and does not pass through a group, which would clamp it.
        CanvasBatchData data;
        CanvasBatchRequest request;
        request.elements = &list;
        request.elementCount = uint32_t(list.elements.size());
        request.canvasAlpha = c.alpha;
        ScheduleCanvasBatching(data, request, GetGfxDevice(), nullptr);
        // The vertices may only be read once the scheduled work is complete.
        SyncCanvasBatchesForDrawing(data);
        const std::vector<UIVertex> vertices = DrawnVertices(data);
        ASSERT_EQ(vertices.size(), 4u);
        for (const UIVertex& vertex : vertices)
            EXPECT_EQ(GetUIVertexColor(vertex).a, c.expected);
        // The record belongs to the test and not to a canvas, so its resources have to be released
        // here.
        ReleaseCanvasBatchResources(data);
    }
}

TEST_F(CanvasBatchingTest, SettingTheCurrentColourStillMarksTheRendererForARebuild)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& renderer = NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, NewMaterial(), NewTexture());
    Batch(canvas);
    // A frame clears the marks, and the checks below can only prove something when they start from
    // none.
    EXPECT_EQ(renderer.GetDirtyBits(), 0);
    EXPECT_FALSE(renderer.HasMoved());
    ASSERT_FALSE(canvas.GetElementList().IsMarked(CanvasElementList::kRebuildBatches));
    // There is no shortcut for an equal value here, unlike the group's alpha, where setting the
    // same number notifies nobody.
    renderer.SetColor(renderer.GetColor());
    EXPECT_EQ(renderer.GetDirtyBits(), 0x840);
    // The setter only puts the renderer on the canvas's list of changes. The canvas itself is
    // marked for a rebuild when that list is synchronised on the next line.
    EXPECT_EQ(GetCanvasManager()->CountChangedRenderers(canvas), 1u);
    GetCanvasManager()->SyncChangedRenderers(canvas);
    EXPECT_TRUE(canvas.GetElementList().IsMarked(CanvasElementList::kRebuildBatches));
    // A change of position shows in HasMoved at once, without a frame in between.
    renderer.GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(renderer.HasMoved());
}

// An interface graphic clears and refills its mesh and sets it again on every rebuild.
void RefillQuadMesh(Mesh& mesh, float x)
{
    // Clears the mesh before setting the same number of vertices again, which is what allows the
    // block to be kept. The left edge x is the one value that varies, so it identifies which
    // filling was drawn.
    mesh.Clear(true);
    const Vector3f positions[] = {{x, 0, 0}, {x, 50, 0}, {x + 50, 50, 0}, {x + 50, 0, 0}};
    mesh.SetVertices(positions, 4);
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
}

float FirstDrawnX(const CanvasBatchData& data)
{
    const std::vector<uint8_t>& bytes = RecordingGfxDevice::GetBufferBytes(*data.vertexBuffer);
    EXPECT_GE(bytes.size(), sizeof(UIVertex));
    // Copied out because the buffer holds bytes. The first record in it is the first vertex of the
    // first element drawn.
    UIVertex vertex;
    std::memcpy(&vertex, bytes.data(), sizeof(UIVertex));
    return vertex.position.x;
}

float FirstX(const SharedMeshData& geometry)
{
    // Reads the record itself and not the vertex buffer, so it shows what a holder of the record
    // sees even when nothing was drawn from it.
    return (*geometry.vertexData.MakeStrideIterator<const Vector3f>(kShaderChannelVertex)).x;
}

TEST_F(CanvasBatchingTest, ARendererRefillsItsOwnGeometryInPlaceAndLeavesAHeldRecordToItsHolder)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Mesh& mesh = NewQuadMesh(Rectf(0, 0, 50, 50));
    CanvasRenderer& renderer = NewMeshRenderer(TransformOfCanvas(canvas), mesh, NewMaterial(), NewTexture());
    Batch(canvas);
    // Where x 0 of the mesh lands once the canvas has fitted the screen.
    const float origin = FirstDrawnX(Batch(canvas));
    // A reference into the canvas's element list, so later reads of meshData show which record the
    // renderer has by then.
    const CanvasElement& element = canvas.GetElementList().elements[0];
    SharedMeshData* const kept = element.meshData;
    ASSERT_NE(kept, nullptr);
    // The address is compared after the refill: if it is the same, the mesh did not allocate a new
    // block.
    const uint8_t* const block = mesh.GetVertexData().GetData();
    // The counter is shared by every mesh record, so the test compares it with this starting value
    // and not with zero.
    const uint64_t copies = SharedMeshData::GetCopyCount();

    // The renderer holds a copy, not the mesh's record: clearing and refilling the mesh copies
    // nothing and keeps its block, and the renderer refills its own record.
    RefillQuadMesh(mesh, 10.0f);
    EXPECT_EQ(mesh.GetVertexData().GetData(), block);
    renderer.SetMesh(&mesh);
    // Only the difference from the origin is checked, which leaves out where the canvas lies on
    // the screen.
    EXPECT_EQ(FirstDrawnX(Batch(canvas)) - origin, 10.0f);
    EXPECT_EQ(element.meshData, kept);
    // A third reference would mean that the mesh shares the record after all, and then refilling
    // it in place would not be possible.
    EXPECT_EQ(kept->GetRefCount(), 2) << "the renderer and its element";
    EXPECT_EQ(SharedMeshData::GetCopyCount(), copies);

    // An edit of the mesh after it was set is not drawn until the mesh is set again.
    RefillQuadMesh(mesh, 15.0f);
    // The mesh already holds 15 here while the record still has the 10 that was last set.
    EXPECT_EQ(FirstX(*kept), 10.0f);

    // Someone else holding the record (a batching job still reading it) keeps it as it was; the
    // renderer goes on with a new one.
    kept->Retain();
    RefillQuadMesh(mesh, 20.0f);
    renderer.SetMesh(&mesh);
    EXPECT_EQ(FirstDrawnX(Batch(canvas)) - origin, 20.0f);
    // The extra reference taken above rules out a refill in place, so the renderer must have moved
    // on to another record.
    EXPECT_NE(element.meshData, kept);
    EXPECT_EQ(FirstX(*kept), 10.0f);
    EXPECT_EQ(kept->GetRefCount(), 1) << "only the holder";
    // Gives back the last reference, so kept must not be used after this line.
    kept->Release(kMemVertexData);
    EXPECT_EQ(SharedMeshData::GetCopyCount(), copies);

    // No mesh draws nothing.
    renderer.SetMesh(nullptr);
    const CanvasBatchData& data = Batch(canvas);
    EXPECT_EQ(element.meshData, nullptr);
    // The element stays in the list without geometry and simply adds no sub-batch.
    EXPECT_EQ(data.usedSubBatches, 0);
}

// Each renderer remembers its place in a canvas's list, and leaving moves the last entry into the
// gap. The steps below go through the cases where that remembered place is out of date or belongs
// to another canvas.
TEST_F(CanvasBatchingTest, AChangedRendererIsListedOnceAndLeavesTheListFromWhereverItStands)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Canvas& other = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    CanvasRenderer& a = NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 10, 10), kWhite, material, nullptr);
    CanvasRenderer& b = NewQuad(TransformOfCanvas(canvas), Rectf(20, 0, 10, 10), kWhite, material, nullptr);
    CanvasRenderer& c = NewQuad(TransformOfCanvas(canvas), Rectf(40, 0, 10, 10), kWhite, material, nullptr);
    Batch(canvas);
    CanvasManager& manager = *GetCanvasManager();
    ASSERT_EQ(manager.CountChangedRenderers(canvas), 0u);
    // Five calls for three renderers: a and b come twice and must be listed once each.
    for (CanvasRenderer* renderer : {&a, &b, &c, &a, &b})
        renderer->SetColor(kWhite);
    EXPECT_EQ(manager.CountChangedRenderers(canvas), 3u);
    // c takes a's place and is still known there.
    a.LeaveChangedSet(canvas);
    // Setting c again must find it in its new place. If it still went by its old one, it would be
    // listed a second time and the count would be 3.
    c.SetColor(kWhite);
    EXPECT_EQ(manager.CountChangedRenderers(canvas), 2u);
    c.LeaveChangedSet(canvas);
    // Leaving a second time has no effect. It must not take out b, which is the one left.
    c.LeaveChangedSet(canvas);
    EXPECT_EQ(manager.CountChangedRenderers(canvas), 1u);
    // c listed by two canvases knows its place in the later one; the first still finds it.
    c.SetColor(kWhite);
    // Now canvas lists b and c, and other lists c alone. Leaving the first must not disturb the
    // entry in the second, which gives one on each side.
    c.EnterChangedSet(other);
    c.LeaveChangedSet(canvas);
    EXPECT_EQ(manager.CountChangedRenderers(canvas), 1u);
    EXPECT_EQ(manager.CountChangedRenderers(other), 1u);
    c.LeaveChangedSet(other);
    EXPECT_EQ(manager.CountChangedRenderers(other), 0u);
    // Synchronising empties the list; a change after it lists the renderer again.
    manager.SyncChangedRenderers(canvas);
    EXPECT_EQ(manager.CountChangedRenderers(canvas), 0u);
    b.SetColor(kWhite);
    // Checks that synchronising also reset the place b remembered. Otherwise b would take itself
    // for listed and its change would be lost.
    EXPECT_EQ(manager.CountChangedRenderers(canvas), 1u);
}

TEST_F(CanvasBatchingTest, AMeshOfNineSubMeshesWarnsOnceAndDrawsEight)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Mesh& mesh = NewQuadMesh(Rectf(0, 0, 50, 50));
    const uint32_t indices[] = {0, 1, 2};
    mesh.SetSubMeshCount(9, false);
    for (uint32_t s = 0; s < 9; ++s)
        ASSERT_TRUE(mesh.SetIndices(indices, 3, s, kPrimitiveTriangles, 0));
    CanvasRenderer& renderer = NewRendererObject(TransformOfCanvas(canvas));
    // Nine materials match the nine sub-meshes, so it is the limit on the mesh and not a lack of
    // materials that leaves out the last one.
    renderer.SetMaterialCount(9);
    Material* material = NewMaterial();
    for (int32_t i = 0; i < 9; ++i)
        renderer.SetMaterial(material, i);
    // Cleared just before the call, so the count below covers only what SetMesh reports.
    m_Log.Clear();
    renderer.SetMesh(&mesh);
    EXPECT_EQ(m_Log.CountMessage("Mesh has more than the 8 submeshes. Extra submeshes will be ignored."), 1u);
    const CanvasBatchData& data = Batch(canvas);
    EXPECT_EQ(data.job.entryCount, 0u) << "consumed";
    EXPECT_EQ(canvas.GetElementList().elements[0].drawCount, 8);
    // Material and texture are the same throughout, so the eight triangles fall into one sub-batch
    // of 24 indices.
    EXPECT_EQ(data.subBatches[0].range.indexCount, 8u * 3u);
}

// Sums and buffer sizes come from the ranges stated by the sub-meshes. A false one must be left
// out entirely, or the vertex buffer would be made for a million vertices where four are drawn.
TEST_F(CanvasBatchingTest, ASubMeshWhoseStoredVertexRangePassesItsVerticesNeitherCountsNorSizesTheBuffers)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, material, texture);
    // A loaded mesh keeps the sub-mesh ranges its file states: this one claims a million vertices.
    Mesh& mesh = NewQuadMesh(Rectf(60, 0, 50, 50));
    SharedMeshData* shared = mesh.AcquireSharedMeshData();
    // Written straight into the shared record, since the mesh's own setters would work out a
    // correct range. The reference taken for this is given back on the next line.
    shared->subMeshes[0].vertexCount = 1000000;
    shared->Release(kMemVertexData);
    CanvasRenderer& broken = NewMeshRenderer(TransformOfCanvas(canvas), mesh, material, texture);
    const CanvasBatchData& data = Batch(canvas);
    EXPECT_EQ(broken.GetVertexContribution(), 0);
    EXPECT_EQ(broken.GetIndexContribution(), 0);
    // Four vertices from the intact quad and none from the other.
    EXPECT_EQ(canvas.GetElementList().vertexTotal, 4);
    // The buffer has the size of the intact quad's vertices exactly, which shows that the false
    // range did not take part in sizing it either.
    EXPECT_EQ(RecordingGfxDevice::GetBufferBytes(*data.vertexBuffer).size(), 4u * kCanvasVertexStride);
    ASSERT_EQ(data.usedSubBatches, 1);
    EXPECT_EQ(data.subBatches[0].range.vertexCount, 4u);
}

TEST_F(CanvasBatchingTest, ASubMeshWhoseIndicesLeaveItsVertexRangeIsNotDrawnAndTheRefillInPlaceRechecksIt)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Mesh& mesh = NewQuadMesh(Rectf(0, 0, 50, 50));
    const uint16_t goodIndex = mesh.GetIndexBuffer()[0];
    // Changes one index in the mesh's own record. The renderer works on a copy, so the change
    // reaches it only with the next SetMesh.
    const auto setFirstIndex = [&mesh](uint16_t index) {
        SharedMeshData* shared = mesh.AcquireSharedMeshData();
        shared->indexBuffer[0] = index;
        shared->Release(kMemVertexData);
    };
    // The quad has four vertices: index 9 points past its sub-mesh's range.
    setFirstIndex(9);
    CanvasRenderer& renderer = NewMeshRenderer(TransformOfCanvas(canvas), mesh, NewMaterial(), NewTexture());
    EXPECT_EQ(Batch(canvas).usedSubBatches, 0);
    const CanvasElement& element = canvas.GetElementList().elements[0];
    // The element has its record even though nothing of it is drawn. The steps below expect this
    // same record each time.
    SharedMeshData* const kept = element.meshData;
    ASSERT_NE(kept, nullptr);

    // The renderer refills its own record in place, so the check must follow each new mesh.
    const struct
    {
        uint16_t firstIndex;
        int32_t subBatches;
    } steps[] = {{goodIndex, 1}, {9, 0}, {goodIndex, 1}};
    // Goes from good to bad and back to good. A verdict remembered for the record would be wrong
    // from the second step on, because the record's address never changes.
    for (const auto& step : steps)
    {
        setFirstIndex(step.firstIndex);
        renderer.SetMesh(&mesh);
        const CanvasBatchData& data = Batch(canvas);
        EXPECT_EQ(element.meshData, kept) << "refilled in place, first index " << step.firstIndex;
        ASSERT_EQ(data.usedSubBatches, step.subBatches) << "first index " << step.firstIndex;
        if (step.subBatches > 0)
        {
            EXPECT_EQ(data.subBatches[0].range.vertexCount, 4u);
        }
    }
}

TEST_F(CanvasBatchingTest, AMaterialIndexPastTheCountIsRefusedWithAnError)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& renderer = NewRendererObject(TransformOfCanvas(canvas));
    renderer.SetMaterialCount(2);
    m_Log.Clear();
    // With a count of 2 the valid indices are 0 and 1, so 2 is the first one too many. The line
    // after it tries -1 on the pop materials, and both report the same message, hence the count of
    // two.
    renderer.SetMaterial(NewMaterial(), 2);
    renderer.SetPopMaterial(NewMaterial(), -1);
    EXPECT_EQ(m_Log.CountMessage("Failed setting material. Index is out of bounds."), 2u);
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    // A negative count is ignored and the previous one stays.
    renderer.SetMaterialCount(-1);
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
}

TEST_F(CanvasBatchingTest, ElementOrderIsRendererThenChildrenThenPopAndAPopInstructionDoublesTheContributions)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Material* material = NewMaterial();
    Texture2D* texture = NewTexture();
    CanvasRenderer& parent = NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, material, texture);
    // Set before the first frame, so the renderer gets two elements when the list is built: its
    // own at 0 and the pop at 2, behind the child at 1.
    parent.SetHasPopInstruction(true);
    CanvasRenderer& child = NewQuad(*parent.GetGameObject().QueryTransform(), Rectf(0, 0, 20, 20), kWhite, material, texture);
    Batch(canvas);
    const CanvasElementList& list = canvas.GetElementList();
    ASSERT_EQ(list.elements.size(), 3u);
    EXPECT_EQ(parent.GetMainHandle().elementIndex, 0);
    EXPECT_EQ(child.GetMainHandle().elementIndex, 1);
    EXPECT_EQ(parent.GetPopHandle().elementIndex, 2);
    EXPECT_EQ(parent.GetAbsoluteDepth(), 0);
    EXPECT_EQ(child.GetAbsoluteDepth(), 1);
    // A quad has 4 vertices and 6 indices, doubled by the pop to 8 and 12. With the child's 4 the
    // canvas comes to 12 vertices.
    EXPECT_EQ(parent.GetVertexContribution(), 8);
    EXPECT_EQ(parent.GetIndexContribution(), 12);
    EXPECT_EQ(list.vertexTotal, 12);
    // Culling takes away both of the parent's draws but not those of the child, whose 4 vertices
    // are what remains.
    parent.SetCull(true);
    Batch(canvas);
    EXPECT_EQ(parent.GetVertexContribution(), 0);
    EXPECT_EQ(list.vertexTotal, 4);
    // Made inactive before a frame has run, so it never got into the element list and has no depth
    // to report.
    CanvasRenderer& never = NewRendererObject(*parent.GetGameObject().QueryTransform());
    never.GetGameObject().SetActive(false);
    EXPECT_EQ(never.GetAbsoluteDepth(), -1);
}

TEST_F(CanvasBatchingTest, OverlayCanvasesListBySortingOrderAndCameraCanvasesByPlaneDistance)
{
    Canvas& five = NewCanvas(Canvas::kRenderModeOverlay);
    five.SetSortingOrder(5);
    Canvas& minusThree = NewCanvas(Canvas::kRenderModeOverlay);
    minusThree.SetSortingOrder(-3);
    // Overlay canvases follow their sorting order, also below zero. The one with the higher order
    // is created first, so creation order alone would fail.
    EXPECT_LT(minusThree.GetRenderOrder(), five.GetRenderOrder());

    Camera& camera = *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
    Canvas& near = NewCanvas(Canvas::kRenderModeCamera);
    near.SetCamera(&camera);
    near.SetPlaneDistance(10.0f);
    // Both canvases hang on the same camera, so the distance is what separates them. The farther
    // one gets the lower render order and comes before the nearer one.
    Canvas& far = NewCanvas(Canvas::kRenderModeCamera);
    far.SetCamera(&camera);
    far.SetPlaneDistance(50.0f);
    EXPECT_EQ(far.GetRenderMode(), Canvas::kRenderModeCamera);
    EXPECT_LT(far.GetRenderOrder(), near.GetRenderOrder());
}

TEST_F(CanvasBatchingTest, AnOverlayCanvasFitsTheScreenAtItsScaleFactor)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    canvas.SetScaleFactor(2.0f);
    auto& rect = static_cast<UI::RectTransform&>(TransformOfCanvas(canvas));
    // At scale factor 2 the canvas needs only half the screen's 1024 x 768 units to fill it. The
    // scale on the next line makes up for the other half, and the depth axis keeps its scale of 1.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(512.0f, 384.0f));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(512.0f, 384.0f));
    canvas.SetScaleFactor(0.0f);
    // Zero is raised to the smallest factor instead of being kept, since the size is the screen's
    // divided by it.
    EXPECT_EQ(canvas.GetScaleFactor(), 0.0001f);
    // Asked for world space, but as a nested canvas it reports the mode and the scale factor of
    // its root.
    Canvas& nested = NewCanvas(Canvas::kRenderModeWorldSpace, &TransformOfCanvas(canvas));
    EXPECT_EQ(nested.GetScaleFactor(), 0.0001f);
    EXPECT_EQ(nested.GetRenderMode(), Canvas::kRenderModeOverlay);
    EXPECT_FALSE(nested.IsRootCanvas());
    EXPECT_EQ(&nested.GetRootCanvas(), &canvas);
}

TEST_F(CanvasBatchingTest, GroupsMultiplyUpToTheOneThatIgnoresItsParentsAndDisabledOnesDoNotCount)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& outer = NewRendererObject(TransformOfCanvas(canvas), {CanvasGroup::kClassID});
    CanvasRenderer& inner = NewRendererObject(*outer.GetGameObject().QueryTransform(), {CanvasGroup::kClassID});
    auto& outerGroup = *outer.GetGameObject().QueryComponent<CanvasGroup>();
    auto& innerGroup = *inner.GetGameObject().QueryComponent<CanvasGroup>();
    struct Case
    {
        float outerAlpha, innerAlpha;
        bool ignoreParents, innerEnabled;
        float expected;
    };
    // In the first case the groups multiply to 0.25. In the second the inner one ignores its
    // parent and 0.8 stands alone. In the third it is disabled, so its alpha and its wish to
    // ignore the parent both drop out and the outer 0.1 remains.
    for (const Case& c : {Case{0.5f, 0.5f, false, true, 0.25f}, Case{0.1f, 0.8f, true, true, 0.8f},
                          Case{0.1f, 0.8f, true, false, 0.1f}})
    {
        SCOPED_TRACE(c.expected);
        outerGroup.SetAlpha(c.outerAlpha);
        innerGroup.SetAlpha(c.innerAlpha);
        innerGroup.SetIgnoreParentGroups(c.ignoreParents);
        innerGroup.SetEnabled(c.innerEnabled);
        Batch(canvas);
        // The element is found through the renderer's handle, because its place in the list is the
        // canvas's decision.
        EXPECT_FLOAT_EQ(canvas.GetElementList().elements[size_t(inner.GetMainHandle().elementIndex)].inheritedAlpha, c.expected);
    }
}

TEST_F(CanvasBatchingTest, AGroupAlphaIsKeptWithinZeroAndOneAndAnEqualValueNotifiesNobody)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& renderer = NewRendererObject(TransformOfCanvas(canvas), {CanvasGroup::kClassID});
    auto& group = *renderer.GetGameObject().QueryComponent<CanvasGroup>();
    group.SetAlpha(1.5f);
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    Batch(canvas);
    // The frame has cleared the marks left by the first SetAlpha, so what appears below comes from
    // the calls that follow.
    ASSERT_EQ(renderer.GetDirtyBits(), 0);
    // The stored value is already 1 after the clamping of 1.5, so this is the equal value that
    // must not mark the renderer.
    group.SetAlpha(1.0f);
    EXPECT_EQ(renderer.GetDirtyBits(), 0);
    group.SetAlpha(0.5f);
    EXPECT_EQ(renderer.GetDirtyBits(), CanvasRenderer::kDirtyGroupAlpha | CanvasRenderer::kDirtyRebuild);
}

// Outside the canvas class's life, so no canvases draw: only the kept function runs.
TEST(CanvasPlayerLoopHooks, AFunctionAlreadyInTheOverlaySlotIsCalledByTheCanvasHookAndGoesBackOnRemoval)
{
    // Static so that the function below can write to it without a capture. Only a lambda without
    // captures converts to the plain function pointer the slot takes.
    static int32_t s_Display = -1;
    const PlayerLoopDisplayHook other = [](int32_t display) { s_Display = display; };
    // A reference to the real slot and not a copy, so it shows what installing and removing put
    // there.
    PlayerLoopDisplayHook& slot = GetPlayerLoopHooks().CanvasRenderOverlays;
    slot = other;
    InstallCanvasPlayerLoopHooks();
    // Installing twice must not change anything. If the second call kept the canvas hook itself as
    // the earlier function, the call below would not reach other and the removal would not bring
    // it back.
    InstallCanvasPlayerLoopHooks();
    ASSERT_NE(slot, other);
    slot(3);
    EXPECT_EQ(s_Display, 3);
    RemoveCanvasPlayerLoopHooks();
    EXPECT_EQ(slot, other);
    // The slot outlives the test, so it is emptied to keep later code from calling this test's
    // function.
    slot = nullptr;
}
}  // namespace
