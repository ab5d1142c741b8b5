// Graphics on real canvases: what queues a rebuild, the default quad, culled rebuilds, a rebuild
// that would hand the renderer what it shows, colour cross-fades on the renderer, the canvas sets
// and the raycast filters up the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Canvas/CanvasGroup.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/MeshEffects.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

// The reflected test types below and the fixture's constructor use this one name, so the types are
// looked up in the assembly that the fixture is given.
constexpr const char* kGraphicTestAssembly = "GraphicTests.dll";

// Counts the rebuilds the registry runs.
class CountingGraphic final : public MaskedGraphic
{
    KV_CLASS(CountingGraphic, MaskedGraphic)
public:
    // Public and writable: a test zeroes the counters between steps, so that an expected value
    // covers one step alone.
    int geometryRebuilds = 0;
    int materialRebuilds = 0;
    void RebuildGeometry() override
    {
        // Counting comes on top of the real work: the base rebuild still runs, so the dirty flags,
        // the work mesh and the renderer behave as for an ordinary graphic.
        ++geometryRebuilds;
        MaskedGraphic::RebuildGeometry();
    }
    void RebuildMaterial() override
    {
        ++materialRebuilds;
        MaskedGraphic::RebuildMaterial();
    }
};
KV_REFLECT(CountingGraphic, "Tests", "CountingGraphic", kGraphicTestAssembly) {}

// A raycast filter with a fixed answer that notes it was asked.
class FixedFilter final : public UserBehaviour, public IRaycastLocationFilter
{
    KV_CLASS(FixedFilter, UserBehaviour)
public:
    // Read at the moment of the call, so a test can flip the answer between two raycasts on the
    // same hierarchy.
    bool accepts = true;
    // Tells a filter that accepted from one that was never reached, which the raycast's result
    // alone cannot do. Tests set it back to 0 before the raycast they measure.
    int asked = 0;
    bool AcceptsRaycastAt(const Vector2&, Camera*) override
    {
        ++asked;
        return accepts;
    }
};
KV_REFLECT(FixedFilter, "Tests", "FixedFilter", kGraphicTestAssembly)
{
    // The interface is named here as well as in the C++ base list, so the reflected type carries
    // it too.
    b.Implements<IRaycastLocationFilter>();
}

class GraphicTest : public Testing::GraphicTest
{
protected:
    GraphicTest() : Testing::GraphicTest(kGraphicTestAssembly) {}

    // Gives a graphic whose first rebuild has already run. Without that frame the rebuild queued
    // by creating and placing it would be counted in the test's first step.
    sr::Ref<CountingGraphic> NewSettledGraphic()
    {
        GameObject* canvas = NewCanvas("canvas");
        sr::Ref<CountingGraphic> graphic = NewGraphic<CountingGraphic>("graphic", canvas);
        Place(graphic->get_gameObject().Get(), 0, 0, 10, 10);
        Frame();
        // Has to follow Frame(), which runs the initial rebuild and raises the counters.
        graphic->geometryRebuilds = graphic->materialRebuilds = 0;
        return graphic;
    }
};

// The cases run on one graphic, so each starts from the colour the one before it left. The table's
// order matters: the second red expects 0 because the first red is already stored.
TEST_F(GraphicTest, OnlyARealColourChangeQueuesAGeometryRebuild)
{
    const sr::Ref<CountingGraphic> graphic = NewSettledGraphic();
    struct Case
    {
        Color color;
        int rebuilds;
    };
    const Case cases[] = {
        {Color(1, 1, 1, 1), 0}, // the default colour again
        {Color(1, 0, 0, 1), 1},
        {Color(1, 0, 0, 1), 0},
        {Color(1, 0, 0, 0.5f), 1}, // alpha alone differs
    };
    for (const Case& c : cases)
    {
        graphic->set_color(c.color);
        Frame();
        EXPECT_EQ(graphic->geometryRebuilds, c.rebuilds) << c.color.a;
        // The material counter is never reset in the loop, so it has to stay 0 through the whole
        // table.
        EXPECT_EQ(graphic->materialRebuilds, 0);
        // The geometry counter starts again at 0, which makes the expected number the count for
        // one case and not a running total.
        graphic->geometryRebuilds = 0;
    }
}

TEST_F(GraphicTest, SettingTheCurrentMaterialQueuesNothingAndANewOneRebuildsTheRenderersMaterial)
{
    const sr::Ref<CountingGraphic> graphic = NewSettledGraphic();
    // The graphic has no material of its own yet, so null is the value it already holds.
    graphic->SetMaterial(nullptr);
    Frame();
    EXPECT_EQ(graphic->materialRebuilds, 0) << "no own material, none set";

    const sr::Ref<Material> own = NewStencilMaterial();
    graphic->SetMaterial(own.Get());
    Frame();
    EXPECT_EQ(graphic->materialRebuilds, 1);
    // Looks at the engine's renderer and not at the script object, which shows that the rebuild
    // really passed the material on.
    EXPECT_EQ(EngineOf<::CanvasRenderer>(graphic->GetCanvasRenderer().Get()).GetMaterialCount(), 1);
    graphic->SetMaterial(own.Get());
    Frame();
    // The count runs on from the step above: still 1 means that this second call added nothing.
    EXPECT_EQ(graphic->materialRebuilds, 1) << "the same material again";
    EXPECT_EQ(graphic->GetMaterial().Get(), own.Get());
}

TEST_F(GraphicTest, ACulledGraphicKeepsItsDirtyFlagsUntilItIsUnculledAndQueued)
{
    const sr::Ref<CountingGraphic> graphic = NewSettledGraphic();
    // Culling is set before the graphic is marked dirty, so the rebuild is already queued against
    // a culled renderer when the frame runs.
    graphic->GetCanvasRenderer()->set_cull(true);
    graphic->MarkGeometryDirty();
    Frame();
    EXPECT_EQ(graphic->geometryRebuilds, 0);
    // The skipped rebuild must not clear the flag, or the pending change would be forgotten.
    EXPECT_TRUE(graphic->IsGeometryDirty());

    // Unculling alone puts nothing in the queue. The graphic stays dirty through this frame, and
    // it takes the next MarkGeometryDirty call to have it rebuilt.
    graphic->GetCanvasRenderer()->set_cull(false);
    Frame();
    EXPECT_EQ(graphic->geometryRebuilds, 0) << "unculled but not queued again";
    graphic->MarkGeometryDirty();
    Frame();
    // One rebuild serves both times the geometry was marked, the one while culled and the one
    // after.
    EXPECT_EQ(graphic->geometryRebuilds, 1);
    EXPECT_FALSE(graphic->IsGeometryDirty());
}

TEST_F(GraphicTest, EveryRebuildAppliesTheMeshModifiersTheObjectHasThen)
{
    // There is no canvas here and no frame is run: the rebuilds are called directly, and their
    // result is read from the work mesh.
    const sr::Ref<MaskedGraphic> graphic = NewGraphic("graphic", nullptr);
    RectTransform* rect = RectOf(graphic->get_gameObject().Get());
    Vector2 size(100, 50);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rect, &size);
    // The work mesh is shared by the graphics, so it is read straight after the rebuild, before
    // another one can overwrite it.
    const auto rebuiltVertices = [&] {
        graphic->RebuildGeometry();
        return Graphic::GetSharedWorkMesh()->get_vertices()->Length();
    };
    ASSERT_EQ(rebuiltVertices(), 4u);
    const sr::Ref<Shadow> shadow = graphic->get_gameObject()->AddComponent<Shadow>();
    // The quad's 4 vertices become 6 when its two triangles are written out separately; the shadow
    // adds a second set of 6, which makes 12.
    EXPECT_EQ(rebuiltVertices(), 12u) << "added since the last rebuild: a shadowed copy of both triangles";
    const sr::Ref<Outline> outline = graphic->get_gameObject()->AddComponent<Outline>();
    // The outline works on what the shadow produced: 12 vertices times 5 (four offset copies and
    // the mesh itself) make 60.
    EXPECT_EQ(rebuiltVertices(), 60u) << "the outline's four copies of the shadowed mesh and the mesh";
    // Destroyed at once, so that the component is gone for the rebuild on the next line.
    Object::DestroyImmediate(shadow.Get());
    // With the outline alone it is 6 vertices times 5, which makes 30.
    EXPECT_EQ(rebuiltVertices(), 30u) << "removed";
    outline->set_enabled(false);
    // Back at 4 and not 6: without an active modifier the quad keeps its shared vertices.
    EXPECT_EQ(rebuiltVertices(), 4u) << "a disabled modifier leaves the quad as it is";
}

TEST_F(GraphicTest, TheDefaultQuadCoversTheRectangleAndANegativeWidthGivesAnEmptyMesh)
{
    const sr::Ref<MaskedGraphic> graphic = NewGraphic("graphic", nullptr);
    RectTransform* rect = RectOf(graphic->get_gameObject().Get());
    Vector2 size(100, 50);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rect, &size);
    graphic->RebuildGeometry();

    const sr::Ref<Mesh> mesh = Graphic::GetSharedWorkMesh();
    const sr::Ref<sr::Array<Vector3>> positions = mesh->get_vertices();
    const sr::Ref<sr::Array<Vector2>> uvs = mesh->get_uv();
    // An assertion that stops the test, since the loop below indexes four elements of the array.
    ASSERT_EQ(positions->Length(), 4u);
    // Lower left, upper left, upper right, lower right. A size of 100 by 50 around a centred pivot
    // reaches from -50 to 50 and from -25 to 25.
    const Vector3 expectedPositions[] = {{-50, -25, 0}, {-50, 25, 0}, {50, 25, 0}, {50, -25, 0}};
    const Vector2 expectedUvs[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (uintptr_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ((*positions)[i].x, expectedPositions[i].x) << i;
        EXPECT_EQ((*positions)[i].y, expectedPositions[i].y) << i;
        EXPECT_EQ((*uvs)[i].x, expectedUvs[i].x) << i;
        EXPECT_EQ((*uvs)[i].y, expectedUvs[i].y) << i;
    }
    const sr::Ref<sr::Array<int32_t>> indices = mesh->GetIndices(0);
    ASSERT_EQ(indices->Length(), 6u);
    // Two triangles that share the diagonal from vertex 0 to vertex 2.
    const int32_t expectedIndices[] = {0, 1, 2, 2, 3, 0};
    for (uintptr_t i = 0; i < 6; ++i)
        EXPECT_EQ((*indices)[i], expectedIndices[i]) << i;

    // A negative width gives no vertices, not a mirrored quad. The work mesh still held four
    // vertices from the rebuild above, so a length of 0 also shows that it was emptied.
    size = Vector2(-10, 50);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rect, &size);
    graphic->RebuildGeometry();
    EXPECT_EQ(Graphic::GetSharedWorkMesh()->get_vertices()->Length(), 0u);
}

// What a renderer's element draws: its geometry record and the record's vertex bytes.
struct Shown
{
    const SharedMeshData* record = nullptr;
    // A copy of the bytes, so that a snapshot taken before a frame can still be compared after
    // later frames have touched the record.
    std::vector<uint8_t> vertexBytes;

    // A renderer whose handle is not attached gives a null record and no bytes, so tests assert on
    // the record before they rely on the contents.
    explicit Shown(::CanvasRenderer& renderer)
    {
        const CanvasElementHandle& handle = renderer.GetMainHandle();
        // The handle's list is followed only after IsAttached() has confirmed it.
        record = handle.IsAttached() ? handle.list->ElementOf(handle).meshData : nullptr;
        if (record && record->vertexData.GetData())
            vertexBytes.assign(record->vertexData.GetData(), record->vertexData.GetData() + record->vertexData.GetDataSize());
    }
};

// An image's quad on the canvas, drawn once.
class HandOverTest : public GraphicTest
{
protected:
    HandOverTest()
    {
        GameObject* canvas = NewCanvas("canvas");
        image = NewGraphic<Image>("image", canvas);
        Place(image->get_gameObject().Get(), 0, 0, 40, 20);
        // This frame hands the first geometry to the renderer, so a test body starts from a
        // renderer that already shows the quad.
        Frame();
    }
    ::CanvasRenderer& Renderer() { return EngineOf<::CanvasRenderer>(image->GetCanvasRenderer().Get()); }
    // The next frame's rebuild of the image with nothing changed.
    void RebuildUnchanged()
    {
        // Marks the geometry dirty without changing a property. Setting the same colour again
        // would not do, as that queues no rebuild.
        image->MarkGeometryDirty();
        Frame();
    }

    sr::Ref<Image> image;
};

// Three things have to hold still: the renderer's geometry version, the address of the record and
// the vertex bytes. Equal bytes alone could also come from handing over an identical mesh.
TEST_F(HandOverTest, ARebuildWithNothingChangedHandsOverNothingAndTheRendererKeepsItsGeometry)
{
    const uint64_t version = Renderer().GetGeometryVersion();
    const Shown before(Renderer());
    // These checks make sure that there is something to keep. On an empty renderer the comparisons
    // below would pass without proving anything.
    ASSERT_NE(version, 0u);
    ASSERT_TRUE(before.record);
    ASSERT_FALSE(before.vertexBytes.empty());
    // The second round shows that a rebuild which handed nothing over leaves the next one able to
    // do the same.
    for (int frame = 0; frame < 2; ++frame)
    {
        RebuildUnchanged();
        EXPECT_EQ(Renderer().GetGeometryVersion(), version) << frame;
        const Shown after(Renderer());
        EXPECT_EQ(after.record, before.record) << frame;
        EXPECT_EQ(after.vertexBytes, before.vertexBytes) << frame;
        EXPECT_EQ(Renderer().GetVertexContribution(), 4) << frame;
    }
}

TEST_F(HandOverTest, AfterAScriptReplacesTheRenderersGeometryTheNextRebuildHandsTheGraphicsOwnOverAgain)
{
    // The bytes of the graphic's own quad, taken before a replacement runs; each case has to end
    // with exactly these.
    const std::vector<uint8_t> quad = Shown(Renderer()).vertexBytes;
    // Three ways to change the renderer behind the graphic's back. They run one after another on
    // the same image, which works because each case ends with the quad restored.
    const std::pair<const char*, std::function<void(CanvasRenderer&)>> replacements[] = {
        {"SetMesh of another mesh", [](CanvasRenderer& r) { r.SetMesh(Mesh::Create().Get()); }},
        {"SetMesh of none", [](CanvasRenderer& r) { r.SetMesh(nullptr); }},
        {"Clear", [](CanvasRenderer& r) { r.Clear(); }},
    };
    for (const auto& [name, replace] : replacements)
    {
        replace(*image->GetCanvasRenderer());
        Frame();
        // Read after the replacement's own frame, so a later difference can come only from the
        // rebuild that follows.
        const uint64_t replaced = Renderer().GetGeometryVersion();
        // Makes sure the replacement took effect; otherwise finding 4 vertices afterwards would
        // say nothing.
        ASSERT_NE(Renderer().GetVertexContribution(), 4) << name;
        RebuildUnchanged();
        // The graphic itself has not changed here, so comparing new geometry with its own last
        // geometry would find no difference. What the renderer now holds has to count as well.
        EXPECT_NE(Renderer().GetGeometryVersion(), replaced) << name << ": handed over";
        EXPECT_EQ(Renderer().GetVertexContribution(), 4) << name;
        EXPECT_EQ(Shown(Renderer()).vertexBytes, quad) << name;
    }
}

TEST_F(HandOverTest, ARealChangeHandsOverTheNewGeometry)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool(const VertexData&)> holdsIt;
    };
    const Case cases[] = {
        {"colour", [&] { image->set_color(Color(1, 0, 0, 1)); },
         [](const VertexData& data) {
             // The colour channel is read as four bytes per vertex: red (1, 0, 0, 1) arrives as
             // 255, 0, 0, 255.
             const uint8_t* first = data.GetChannelData(kShaderChannelColor);
             return first && first[0] == 255 && first[1] == 0 && first[2] == 0 && first[3] == 255;
         }},
        {"size", [&] { Place(image->get_gameObject().Get(), 0, 0, 50, 20); },
         [](const VertexData& data) { return data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2].x == 50.0f; }},
    };
    for (const Case& c : cases)
    {
        // Read anew for each case, as the case before has already moved the version on.
        const uint64_t version = Renderer().GetGeometryVersion();
        c.change();
        Frame();
        EXPECT_NE(Renderer().GetGeometryVersion(), version) << c.name;
        const Shown after(Renderer());
        ASSERT_TRUE(after.record) << c.name;
        EXPECT_TRUE(c.holdsIt(after.record->vertexData)) << c.name;
    }
}

TEST_F(GraphicTest, CrossFadesTweenTheRenderersColourOnlyWhenThereIsSomethingToChange)
{
    const sr::Ref<CountingGraphic> graphic = NewSettledGraphic();
    const sr::Ref<CanvasRenderer> renderer = graphic->GetCanvasRenderer();
    // The fades start from the renderer's colour, which is now different from the graphic's own
    // white.
    renderer->SetColor(Color(0, 0, 0, 0.5f));

    graphic->CrossFadeAlpha(0.5f, 1.0f, true);
    EXPECT_FALSE(graphic->ColorTweenRunner()->ActiveTween()) << "the renderer already has (0, 0, 0, 0.5)";
    // The last two arguments leave out both alpha and RGB, so no tween starts although the target
    // red differs from the renderer's colour.
    graphic->CrossFadeColor(Color(1, 0, 0, 1), 1.0f, true, false, false);
    EXPECT_FALSE(graphic->ColorTweenRunner()->ActiveTween()) << "neither RGB nor alpha";

    // The target alpha 1 differs from the renderer's 0.5, so this time a tween is running after
    // the call.
    graphic->CrossFadeAlpha(1.0f, 1.0f, true);
    EXPECT_TRUE(graphic->ColorTweenRunner()->ActiveTween());
    EXPECT_EQ(graphic->get_color().a, 1.0f) << "the graphic's own colour is not tweened";
}

TEST_F(GraphicTest, AGraphicIsInTheSetOfItsCanvasOnlyAndMovesWithItsParent)
{
    GameObject* first = NewCanvas("first");
    GameObject* second = NewCanvas("second");
    const sr::Ref<MaskedGraphic> graphic = NewGraphic("graphic", first);
    const sr::Ref<Canvas> firstCanvas = first->GetComponent<Canvas>();
    const sr::Ref<Canvas> secondCanvas = second->GetComponent<Canvas>();
    EXPECT_TRUE(CanvasGraphicRegistry::GetGraphicsForCanvas(firstCanvas.Get())->Contains(graphic));
    EXPECT_EQ(CanvasGraphicRegistry::GetGraphicsForCanvas(secondCanvas.Get())->Count(), 0);

    // No frame runs between the move and the checks: the sets of both canvases have to be right as
    // soon as SetParent returns.
    TransformOf(graphic->get_gameObject().Get())->SetParent(TransformOf(second));
    EXPECT_FALSE(CanvasGraphicRegistry::GetGraphicsForCanvas(firstCanvas.Get())->Contains(graphic));
    EXPECT_TRUE(CanvasGraphicRegistry::GetGraphicsForCanvas(secondCanvas.Get())->Contains(graphic));

    // Disabling takes the graphic out of the set at once, again without a frame.
    graphic->set_enabled(false);
    EXPECT_EQ(CanvasGraphicRegistry::GetGraphicsForCanvas(secondCanvas.Get())->Count(), 0) << "disabled";
}

// The chain is canvas, outer (filter and group), inner (group), graphic. The steps build on one
// another: settings made for one raycast stay in force for the later ones.
TEST_F(GraphicTest, RaycastsAskTheFiltersUpTheHierarchyUntilAGroupIgnoresItsParentsOrACanvasSortsOnItsOwn)
{
    GameObject* canvas = NewCanvas("canvas");
    GameObject* outer = NewRectObject("outer", canvas);
    GameObject* inner = NewRectObject("inner", outer);
    const sr::Ref<MaskedGraphic> graphic = NewGraphic("graphic", inner);
    const sr::Ref<FixedFilter> outerFilter = outer->AddComponent<FixedFilter>();
    ::CanvasGroup& outerGroup = EngineOf<::CanvasGroup>(outer->AddComponent<CanvasGroup>().Get());
    ::CanvasGroup& innerGroup = EngineOf<::CanvasGroup>(inner->AddComponent<CanvasGroup>().Get());
    const Vector2 point(1, 1);

    EXPECT_TRUE(graphic->Raycast(point, nullptr));
    EXPECT_EQ(outerFilter->asked, 1);

    outerGroup.SetBlocksRaycasts(false);
    EXPECT_FALSE(graphic->Raycast(point, nullptr)) << "a group above refuses";

    // From here the inner group cuts off the groups above it, so the outer group's refusal, which
    // is still set, no longer counts.
    innerGroup.SetIgnoreParentGroups(true);
    outerFilter->asked = 0;
    EXPECT_TRUE(graphic->Raycast(point, nullptr)) << "the refusing group above is not asked";
    EXPECT_EQ(outerFilter->asked, 1) << "other filters above still are";
    // Ignoring parent groups concerns groups alone: a plain filter on the same outer object can
    // still refuse the hit.
    outerFilter->accepts = false;
    EXPECT_FALSE(graphic->Raycast(point, nullptr));

    // The outer filter still refuses at this point, so an accepted raycast proves that the walk
    // stopped at inner before reaching it.
    EngineOf<::Canvas>(inner->AddComponent<Canvas>().Get()).SetOverrideSorting(true);
    outerFilter->asked = 0;
    EXPECT_TRUE(graphic->Raycast(point, nullptr)) << "the nested sorting canvas ends the walk";
    EXPECT_EQ(outerFilter->asked, 0);

    // The step before was accepted with the same filters, so the refusal comes from the graphic
    // being disabled.
    graphic->set_enabled(false);
    EXPECT_FALSE(graphic->Raycast(point, nullptr));
}

TEST_F(GraphicTest, AScreenPointOfAnOverlayCanvasLandsInTheRectanglesOwnSpace)
{
    GameObject* canvas = NewCanvas("canvas");
    GameObject* panel = NewRectObject("panel", canvas);
    Place(panel, 0, 0, 100, 50);
    RectTransform* rect = RectOf(panel);
    const Vector3 corner = TransformOf(panel)->get_position(); // its pivot, the lower-left corner

    struct Case
    {
        Vector2 offset;
        bool inside;
    };
    // For a rectangle of 100 by 50: a point well inside, one just short of the upper-right corner,
    // one past the right edge and one left of the left edge.
    const Case cases[] = {{{10, 20}, true}, {{99, 49}, true}, {{150, 20}, false}, {{-5, 5}, false}};
    for (const Case& c : cases)
    {
        const Vector2 screen(corner.x + c.offset.x, corner.y + c.offset.y);
        // Starts at a value that no case expects, so an output that was never written shows up as
        // a failure.
        Vector2 local(-1, -1);
        // The conversion succeeds for points outside the rectangle too; whether the point lies
        // inside is a separate question, asked below.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, nullptr, local));
        EXPECT_FLOAT_EQ(local.x, c.offset.x);
        EXPECT_FLOAT_EQ(local.y, c.offset.y);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, screen, nullptr), c.inside)
            << c.offset.x << ", " << c.offset.y;
    }
    // A null rectangle has to report failure and leave the caller's variable as it was.
    Vector2 untouched(7, 7);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, Vector2(1, 1), nullptr, untouched));
    EXPECT_EQ(untouched.x, 7.0f);
}

} // namespace KolviEngine::UI
