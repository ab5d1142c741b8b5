// Meshes built through the vertex helper into real engine meshes, and the shadow, outline and
// position-to-uv effects rewriting a helper's geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Meshes/Mesh.h"
#include "UI/Graphics/MeshEffects.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {
namespace {

// Assembly name that the fixture below passes to its base class.
constexpr const char* kHelperTestAssembly = "VertexHelperTests.dll";

// A vertex at z = 0 whose first texture coordinate is a tenth of its position, so the 10 by 10
// quad covers 0 to 1. The second coordinate, normal and tangent keep what UIVertex starts with.
UIVertex Vertex(float x, float y, uint8_t alpha = 255)
{
    UIVertex vertex;
    vertex.position = Vector3(x, y, 0);
    vertex.color = Color32(10, 20, 30, alpha);
    vertex.uv0 = Vector2(x / 10, y / 10);
    return vertex;
}

// Supplies the standard quad, an effect attached to a graphic, and a way to read a helper back as
// a flat triangle list.
class VertexHelperTest : public Testing::UITest
{
protected:
    VertexHelperTest() : UITest(kHelperTestAssembly) {}

    // A quad from (0, 0) to (10, 10): four vertices, six indices.
    static void AddQuad(VertexHelper& helper, uint8_t alpha = 255)
    {
        // Corners run lower left, upper left, upper right, lower right, the order in which the
        // indices (0, 1, 2) and (2, 3, 0) split a quad along its diagonal.
        const UIVertex quad[4] = {Vertex(0, 0, alpha), Vertex(0, 10, alpha), Vertex(10, 10, alpha), Vertex(10, 0, alpha)};
        helper.AddVertexQuad(quad);
    }
    // A graphic with an effect of type T on one active object; `dirty` counts its geometry marks.
    template <class T>
    sr::Ref<T> EffectOnGraphic()
    {
        GameObject* object = NewObject("graphic");
        const sr::Ref<Graphic> graphic = object->AddComponent<Graphic>();
        // Registered before the effect is added, so marks made while adding it are counted too. A
        // test that checks the count has to reset it first.
        graphic->RegisterDirtyVerticesCallback(DirtyCallback::FromLambda([this] { ++dirty; }).Get());
        return object->AddComponent<T>();
    }
    // Yields one vertex per index, so a quad of four vertices reads back as six. Comparing streams
    // therefore checks indices and vertices together.
    static std::vector<UIVertex> Stream(VertexHelper& helper)
    {
        const sr::Ref<VertexHelper::VertexList> list = sr::New<VertexHelper::VertexList>();
        helper.GetTriangleStream(list.Get());
        return std::vector<UIVertex>(list->begin(), list->end());
    }
    int dirty = 0;
};

TEST_F(VertexHelperTest, FillMeshWritesEveryChannelUpToTheVertexLimit)
{
    const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
    AddQuad(*helper);
    // A fifth vertex through the short form, with no triangle using it: the vertex count becomes 5
    // while the indices stay those of the quad.
    helper->AddVert(Vector3(5, 5, 0), Color32(), Vector2());
    const sr::Ref<Mesh> mesh = Mesh::Create();
    helper->FillMesh(mesh.Get());
    EXPECT_EQ(mesh->get_vertices()->Length(), 5u);
    // Vertex 2 is the corner (10, 10), so its coordinate is 10 / 10.
    EXPECT_EQ((*mesh->get_uv())[2].x, 1.0f);
    EXPECT_EQ((*mesh->get_colors32())[1].b, 30);
    EXPECT_EQ((*mesh->get_normals())[4].z, -1.0f) << "the short form's normal";
    EXPECT_EQ((*mesh->get_tangents())[4].w, -1.0f) << "the short form's tangent";
    EXPECT_EQ((*mesh->get_uv2())[4].x, 0.0f);
    const sr::Ref<sr::Array<int32_t>> indices = mesh->GetIndices(0);
    EXPECT_EQ(std::vector<int32_t>(indices->begin(), indices->end()), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));

    struct Case
    {
        int32_t vertices;
        bool fits;
    };
    // The limit itself and one past it. The mesh still holds the 64999 vertices of the first case
    // when the second is refused, so a length of 0 shows that it was really cleared.
    for (const Case& c : {Case{64999, true}, Case{65000, false}})
    {
        SCOPED_TRACE(c.vertices);
        helper->Clear();
        for (int32_t i = 0; i < c.vertices; ++i)
            helper->AddVert(Vector3(float(i), 0, 0), Color32(), Vector2());
        const std::string raised = sr::RaisedClassName([&] { helper->FillMesh(mesh.Get()); });
        EXPECT_EQ(raised, c.fits ? "" : "System.ArgumentException");
        EXPECT_EQ(mesh->get_vertices()->Length(), c.fits ? uintptr_t(c.vertices) : 0u) << "a refused mesh stays empty";
    }
}

// The second fill lies wholly outside the first, whose quad spans 0 to 10. Bounds merged with the
// old ones would have their minimum at 0 instead of (20, 30).
TEST_F(VertexHelperTest, AFilledMeshIsBoundedByItsNewVerticesOnly)
{
    const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
    AddQuad(*helper);
    const sr::Ref<Mesh> mesh = Mesh::Create();
    helper->FillMesh(mesh.Get());
    helper->Clear();
    helper->AddVert(Vector3(20, 30, 0), Color32(), Vector2());
    helper->AddVert(Vector3(24, 30, 0), Color32(), Vector2());
    helper->AddVert(Vector3(20, 40, 0), Color32(), Vector2());
    helper->AddTriangle(0, 1, 2);
    helper->FillMesh(mesh.Get());
    // Reaches the engine's own mesh behind the script object, to compare both the whole mesh's box
    // and the sub-mesh's.
    const ::Mesh& engineMesh = *reinterpret_cast<::Mesh*>(mesh->m_CachedPtr);
    for (const AABB& bounds : {engineMesh.GetLocalAABB(), engineMesh.GetSubMesh(0).localAABB})
    {
        EXPECT_EQ(bounds.GetMin(), Vector3f(20, 30, 0));
        EXPECT_EQ(bounds.GetMax(), Vector3f(24, 40, 0));
    }
}

TEST_F(VertexHelperTest, StreamsReplaceAppendAndReadBackByIndex)
{
    const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
    AddQuad(*helper);
    const sr::Ref<VertexHelper::VertexList> triangle = sr::New<VertexHelper::VertexList>();
    for (const UIVertex& vertex : {Vertex(1, 1), Vertex(2, 2), Vertex(3, 3)})
        triangle->Add(vertex);

    // The quad's four vertices and six indices give way to three of each.
    helper->AddTriangleStream(triangle.Get());
    EXPECT_EQ(helper->GetVertexCount(), 3) << "the triangle list replaces what was there";
    EXPECT_EQ(helper->GetIndexCount(), 3);
    UIVertex read;
    helper->ReadVertex(read, 2);
    EXPECT_EQ(read.position.x, 3.0f);

    const sr::Ref<VertexHelper::IndexList> more = sr::New<VertexHelper::IndexList>();
    more->Add(2);
    more->Add(1);
    more->Add(0);
    // The three vertices are replaced by the same three, while the three indices join the three
    // already there.
    helper->AddVertexStream(triangle.Get(), more.Get());
    EXPECT_EQ(helper->GetVertexCount(), 3) << "the vertex list replaces the vertex streams";
    EXPECT_EQ(helper->GetIndexCount(), 6) << "the indices are appended";
    helper->AddVertexStream(nullptr, nullptr);
    helper->AddTriangleStream(nullptr);
    EXPECT_EQ(helper->GetIndexCount(), 6) << "null lists are passed over";

    UIVertex written = Vertex(7, 8);
    helper->WriteVertex(written, 0);
    helper->ReadVertex(read, 0);
    EXPECT_EQ(read.position.y, 8.0f);
    EXPECT_EQ(read.uv0.x, 0.7f);

    // The nearest invalid index on either side of the three vertices, 0 to 2.
    for (int32_t index : {-1, 3})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(sr::RaisedClassName([&] { helper->ReadVertex(read, index); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(sr::RaisedClassName([&] { helper->WriteVertex(read, index); }), "System.IndexOutOfRangeException");
    }
    // The indices are now 0, 1, 2, 2, 1, 0, 0, 1, 9. Eight are valid before the bad one, so a list
    // filled as it goes would be caught half written.
    helper->AddTriangle(0, 1, 9);
    const sr::Ref<VertexHelper::VertexList> out = sr::New<VertexHelper::VertexList>();
    // One vertex put in beforehand, so that clearing the list on failure would show as well as
    // adding to it.
    out->Add(Vertex(0, 0));
    EXPECT_EQ(sr::RaisedClassName([&] { helper->GetTriangleStream(out.Get()); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(out->Count(), 1) << "a refused stream leaves the list as it was";
}

TEST_F(VertexHelperTest, AShadowDrawsAnOffsetRecolouredCopyUnderTheQuad)
{
    const sr::Ref<Shadow> shadow = EffectOnGraphic<Shadow>();
    // An alpha of 0.502 is 128.01 out of 255, which gives the 128 expected below.
    shadow->set_effectColor(Color(1, 0, 0, 0.502f));
    shadow->set_effectDistance(Vector2(2, -3));
    const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
    AddQuad(*helper);
    shadow->ModifyMesh(helper.Get());

    // The effect works on the flat triangle list: six vertices for the shadow and six for the
    // quad, each with its own index, instead of four shared ones.
    ASSERT_EQ(helper->GetVertexCount(), 12);
    EXPECT_EQ(helper->GetIndexCount(), 12);
    const std::vector<UIVertex> stream = Stream(*helper);
    // The quad's corners in index order 0, 1, 2, 2, 3, 0, which is how the stream lists them.
    const UIVertex original[6] = {Vertex(0, 0), Vertex(0, 10), Vertex(10, 10), Vertex(10, 10), Vertex(10, 0), Vertex(0, 0)};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(stream[i].position.x, original[i].position.x + 2);
        EXPECT_EQ(stream[i].position.y, original[i].position.y - 3);
        EXPECT_EQ(stream[i].color.r, 255);
        EXPECT_EQ(stream[i].color.a, 128);
        EXPECT_EQ(stream[6 + i].position.x, original[i].position.x) << "the unchanged vertices come last";
        EXPECT_EQ(stream[6 + i].color.r, 10);
    }

    // The cast picks the overload taking a helper, since ModifyMesh also accepts a mesh and a bare
    // null would not say which.
    EXPECT_EQ(sr::RaisedClassName([&] { shadow->ModifyMesh(static_cast<VertexHelper*>(nullptr)); }),
              "System.NullReferenceException");
    shadow->set_enabled(false);
    shadow->ModifyMesh(helper.Get());
    EXPECT_EQ(helper->GetVertexCount(), 12) << "an inactive effect changes nothing";
    // Moves the position list out, so the count below goes through a null reference and raises.
    helper->Dispose();
    EXPECT_EQ(sr::RaisedClassName([&] { helper->GetVertexCount(); }), "System.NullReferenceException")
        << "a disposed helper is unusable, not a crash";
}

TEST_F(VertexHelperTest, AnOutlineDrawsFourCopiesOnePerDiagonalThenTheQuad)
{
    const sr::Ref<Outline> outline = EffectOnGraphic<Outline>();
    outline->set_effectDistance(Vector2(1, 2));
    const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
    AddQuad(*helper);
    outline->ModifyMesh(helper.Get());

    // Five blocks of six vertices: four moved copies and the quad itself.
    ASSERT_EQ(helper->GetVertexCount(), 30);
    const std::vector<UIVertex> stream = Stream(*helper);
    // The order is part of the check, as later blocks are drawn over earlier ones; the zero offset
    // stands for the unchanged quad.
    const Vector2 offsets[5] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {0, 0}};
    for (int block = 0; block < 5; ++block)
    {
        SCOPED_TRACE(block);
        // The block's first vertex is the quad's first, (0, 0), moved by the block's offset.
        EXPECT_EQ(stream[block * 6].position.x, offsets[block].x);
        EXPECT_EQ(stream[block * 6].position.y, offsets[block].y);
        // The third vertex of a block is the corner (10, 10), so both ends of the first triangle's
        // diagonal are seen to move.
        EXPECT_EQ(stream[block * 6 + 2].position.x, 10 + offsets[block].x);
    }
    EXPECT_EQ(stream[29].color.r, 10) << "the last block is the unchanged quad";
}

// With the graphic's alpha in use, the shadow's alpha of 128 is scaled by the vertex's: 128 * 51 /
// 255 is 25.6, cut down to 25. Without it, even a vertex of alpha 0 gets a shadow of 128.
TEST_F(VertexHelperTest, TheShadowsAlphaFollowsTheVertexWhenTheGraphicsAlphaIsUsed)
{
    struct Case
    {
        bool useGraphicAlpha;
        uint8_t vertexAlpha, expected;
    };
    const Case cases[] = {{true, 255, 128}, {true, 0, 0}, {true, 51, 25}, {false, 0, 128}};
    const sr::Ref<Shadow> shadow = EffectOnGraphic<Shadow>();
    shadow->set_effectColor(Color(0, 0, 0, 0.502f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.vertexAlpha));
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        // A new helper for each case, because the effect rewrites the geometry and a second pass
        // would shadow the first shadow.
        const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
        AddQuad(*helper, c.vertexAlpha);
        shadow->ModifyMesh(helper.Get());
        // The shadow's block comes first in the stream, so element 0 belongs to the shadow and not
        // to the quad.
        EXPECT_EQ(Stream(*helper)[0].color.a, c.expected);
    }
}

TEST_F(VertexHelperTest, TheEffectsSettersClampAndMarkTheGraphic)
{
    const sr::Ref<Shadow> shadow = EffectOnGraphic<Shadow>();
    // Drops the marks made while the effect was being attached, so the counts below come from the
    // setters alone.
    dirty = 0;
    // Each axis is limited to 600 either way, so (1000, -1000) is kept as (600, -600).
    shadow->set_effectDistance(Vector2(1000, -1000));
    EXPECT_EQ(shadow->get_effectDistance().x, 600.0f);
    EXPECT_EQ(shadow->get_effectDistance().y, -600.0f);
    // Equal to the limited value already held, so this set adds no mark.
    shadow->set_effectDistance(Vector2(600, -600));
    EXPECT_EQ(dirty, 1) << "the same distance marks once";
    shadow->set_effectColor(Color(1, 1, 1, 1));
    shadow->set_effectColor(Color(1, 1, 1, 1));
    // One mark from the distance and two from the colour, although the second colour is the same.
    EXPECT_EQ(dirty, 3) << "a colour marks at every set";
    shadow->set_enabled(false);
    EXPECT_EQ(dirty, 4) << "disabling rebuilds the graphic without the effect";
}

TEST_F(VertexHelperTest, TheMeshFormRunsTheEffectOverAWholeMesh)
{
    const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
    AddQuad(*helper);
    const sr::Ref<Mesh> mesh = Mesh::Create();
    helper->FillMesh(mesh.Get());
    const sr::Ref<Shadow> shadow = EffectOnGraphic<Shadow>();
    // The mesh overload: the result is written back into the same mesh, giving twelve vertices and
    // twelve indices as with a helper.
    shadow->ModifyMesh(mesh.Get());
    EXPECT_EQ(mesh->get_vertices()->Length(), 12u);
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 12u);

    const sr::Ref<PositionToUv1> toUv1 = EffectOnGraphic<PositionToUv1>();
    // Filling the mesh left the helper's quad in place, so it can be used again. Vertex 2 lies at
    // (10, 10), and its x and y are what the second texture coordinate must hold.
    toUv1->ModifyMesh(helper.Get());
    UIVertex read;
    helper->ReadVertex(read, 2);
    EXPECT_EQ(read.uv1.x, 10.0f);
    EXPECT_EQ(read.uv1.y, 10.0f);
}

// Builds the same quad by single vertices, by two corners and by arrays, and expects identical
// streams.
TEST_F(VertexHelperTest, AQuadInOneStepIsFourVerticesAndTwoTrianglesAfterWhatIsThere)
{
    const Color32 colour(10, 20, 30, 40);
    const sr::Ref<VertexHelper> expected = sr::New<VertexHelper>();
    const sr::Ref<VertexHelper> actual = sr::New<VertexHelper>();
    for (VertexHelper* helper : {expected.Get(), actual.Get()})
        helper->AddVert(Vector3(7, 7, 0), colour, Vector2(0.5f, 0.5f)); // the quad's indices start after it
    const Vector2 corners[4][2] = {{{1, 2}, {0.1f, 0.2f}}, {{1, 4}, {0.1f, 0.4f}}, {{3, 4}, {0.3f, 0.4f}}, {{3, 2}, {0.3f, 0.2f}}};
    for (const auto& corner : corners)
        expected->AddVert(Vector3(corner[0].x, corner[0].y, 0), colour, corner[1]);
    // Written out by hand with the offset of one that the vertex already present causes: (0, 1, 2)
    // and (2, 3, 0) become (1, 2, 3) and (3, 4, 1).
    expected->AddTriangle(1, 2, 3);
    expected->AddTriangle(3, 4, 1);
    actual->AddQuad(Vector2(1, 2), Vector2(3, 4), colour, Vector2(0.1f, 0.2f), Vector2(0.3f, 0.4f));
    const Vector3 positions[4] = {{1, 2, 0}, {1, 4, 0}, {3, 4, 0}, {3, 2, 0}};
    const Vector3 uvs[4] = {{0.1f, 0.2f, 0}, {0.1f, 0.4f, 0}, {0.3f, 0.4f, 0}, {0.3f, 0.2f, 0}};
    const sr::Ref<VertexHelper> fromArrays = sr::New<VertexHelper>();
    fromArrays->AddVert(Vector3(7, 7, 0), colour, Vector2(0.5f, 0.5f));
    fromArrays->AddQuad(positions, colour, uvs);

    const std::vector<UIVertex> want = Stream(*expected);
    for (VertexHelper* helper : {actual.Get(), fromArrays.Get()})
    {
        const std::vector<UIVertex> got = Stream(*helper);
        ASSERT_EQ(got.size(), want.size());
        // A comparison of the raw bytes covers every channel at once, including the second
        // coordinate, normal and tangent that the quad calls fill in themselves.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(UIVertex)), 0) << "vertex " << i;
        EXPECT_EQ(helper->GetVertexCount(), 5);
    }
    // Clearing empties the streams but keeps the lists, so the counts can still be read; after
    // Dispose they could not.
    actual->Clear();
    EXPECT_EQ(actual->GetVertexCount(), 0);
    EXPECT_EQ(actual->GetIndexCount(), 0);
    for (VertexHelper* helper : {expected.Get(), actual.Get(), fromArrays.Get()})
        helper->Dispose();
}

} // namespace
} // namespace KolviEngine::UI
