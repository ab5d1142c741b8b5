// The canvas calls from the script side: a null self, a group's alpha, a rectangle test that
// answers a bool, a vertex stream whose index passes a channel list, and a renderer's geometry
// version with the check of what it shows.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;

// Gives each test its own object environment, assembly manager and pool, with the script bridges
// installed and the engine's script assembly loaded, so that the calls can be made directly as
// script code would make them.
class CanvasBindingsTest : public ::testing::Test
{
protected:
    CanvasBindingsTest()
    {
        // The members declared below are built before this body runs, so the bridges and the
        // assembly meet an environment and a manager that already exist.
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    }
    ~CanvasBindingsTest() override
    {
        // Objects go first, while the bridges are still installed and the members, which are
        // destroyed only after this body, are still there.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    // Static because its address is handed to the environment while the fixture is still being
    // built.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterMeshClasses(registry);
        RegisterCanvasClasses(registry);
    }
    // An empty initializer gives an empty list and not null. ResizeList can still fill such a
    // list, as the split test shows, whereas it skips a null one.
    template <class T>
    static sr::Ref<sr::List<T>> ListOf(std::initializer_list<T> values)
    {
        sr::Ref<sr::List<T>> list = sr::New<sr::List<T>>();
        for (const T& value : values)
            list->Add(value);
        return list;
    }

    // Built from top to bottom and destroyed from bottom to top: the pool goes first and the
    // environment last. A new member's place decides what is still alive when it goes.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

TEST_F(CanvasBindingsTest, AnInstanceCallWithoutItsEngineObjectRaisesNullReference)
{
    // RaisedClassName runs the lambda and returns the class name of the exception raised. One call
    // from each of the three component classes covers the shared check of self.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Canvas_get_renderMode(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::CanvasGroup_get_alpha(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::CanvasRenderer_get_absoluteDepth(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(CanvasBindingsTest, AGroupsAlphaIsStoredWithinZeroAndOne)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Group", {"RectTransform", "CanvasGroup"});
    auto* twin = static_cast<KolviEngine::CanvasGroup*>(ToScriptObject(gameObject.QueryComponent<CanvasGroup>()));
    // Past the upper limit on purpose: it must read back as exactly 1.
    Calls::CanvasGroup_set_alpha(twin, 1.5f);
    EXPECT_EQ(Calls::CanvasGroup_get_alpha(twin), 1.0f);
    // Nothing here sets this flag, so the answer is the value a new group starts with.
    EXPECT_TRUE(Calls::CanvasGroup_get_interactable(twin));
}

TEST_F(CanvasBindingsTest, ARectangleAnswersWhetherItHoldsTheScreenPoint)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform"});
    auto& rect = static_cast<UI::RectTransform&>(*gameObject.QueryTransform());
    // Centred on the origin, a width of 100 reaches from -50 to 50, which the two points below
    // rely on.
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    auto* twin = static_cast<KolviEngine::RectTransform*>(ToScriptObject(&rect));
    // Lies exactly on the right border and counts as inside; one unit further, at 51, is outside.
    // Neither test passes a camera.
    KolviEngine::Vector2 edge(50.0f, 0.0f);
    EXPECT_TRUE(Calls::RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(twin, &edge, nullptr));
    KolviEngine::Vector2 outside(51.0f, 0.0f);
    EXPECT_FALSE(Calls::RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(twin, &outside, nullptr));
    // Starts with other values than zero, so the zeros read back below prove that the call wrote
    // them.
    KolviEngine::Rect adjusted(1, 2, 3, 4);
    Calls::RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(nullptr, nullptr, &adjusted);
    EXPECT_EQ(adjusted.width, 0.0f);
    EXPECT_EQ(adjusted.x, 0.0f);
}

TEST_F(CanvasBindingsTest, AVertexStreamWithAnIndexPastAChannelRaisesAndLeavesTheOutputAlone)
{
    auto positions = ListOf<KolviEngine::Vector3>({{0, 0, 0}, {1, 0, 0}});
    // One colour against two entries in the other channels: index 1 fits the positions but not the
    // colours, which is enough to refuse the whole stream.
    auto colors = ListOf<KolviEngine::Color32>({{255, 0, 0, 255}});
    auto uvs = ListOf<KolviEngine::Vector2>({{0, 0}, {1, 0}});
    auto normals = ListOf<KolviEngine::Vector3>({{0, 0, -1}, {0, 0, -1}});
    auto tangents = ListOf<KolviEngine::Vector4>({{1, 0, 0, -1}, {1, 0, 0, -1}});
    auto indices = ListOf<int32_t>({0, 1});
    // The output stands in as a list of positions: it must stay as it is.
    auto output = ListOf<KolviEngine::Vector3>({{7, 7, 7}});
    // The same list serves as both texture coordinates. That works because the inputs are only
    // read.
    EXPECT_EQ(sr::RaisedClassName([&] {
                  Calls::CanvasRenderer_CreateUIVertexStreamInternal(output.Get(), positions.Get(), colors.Get(), uvs.Get(),
                                                                     uvs.Get(), normals.Get(), tangents.Get(), indices.Get());
              }),
              "System.IndexOutOfRangeException");
    // Had the output been resized before the check, its count would be 2 here, one for each index.
    // A count of 1 and the old 7 show that the check came first.
    ASSERT_EQ(output->Count(), 1);
    EXPECT_EQ((*output)[0].x, 7.0f);

    // The 9 has to disappear: the list grows from one entry to two and is overwritten from the
    // start with 0, 1. Positions can stand for vertices because only their count is used.
    auto count = ListOf<int32_t>({9});
    Calls::CanvasRenderer_SplitIndiciesStreamsInternal(positions.Get(), count.Get());
    ASSERT_EQ(count->Count(), 2);
    EXPECT_EQ((*count)[0], 0);
    EXPECT_EQ((*count)[1], 1);
}
TEST_F(CanvasBindingsTest, AVertexStreamSplitsIntoOneListPerChannelInOrder)
{
    KolviEngine::UIVertex first;
    first.position = {1, 2, 3};
    first.normal = {0, 0, -1};
    first.color = {10, 20, 30, 40};
    first.uv0 = {0.25f, 0.5f};
    first.uv1 = {0.75f, 1};
    first.tangent = {1, 0, 0, -1};
    // A copy with a new position, colour and tangent, so those three channels can show a mix-up of
    // the two vertices. The normal and both coordinates are equal in both.
    KolviEngine::UIVertex second = first;
    second.position = {4, 5, 6};
    second.color = {50, 60, 70, 80};
    second.tangent = {0, 1, 0, 1};
    auto vertices = ListOf<KolviEngine::UIVertex>({first, second});
    // The lists start empty, so each one has to be given room for two entries before it is filled.
    auto positions = ListOf<KolviEngine::Vector3>({});
    auto colors = ListOf<KolviEngine::Color32>({});
    auto uv0s = ListOf<KolviEngine::Vector2>({});
    auto uv1s = ListOf<KolviEngine::Vector2>({});
    auto normals = ListOf<KolviEngine::Vector3>({});
    auto tangents = ListOf<KolviEngine::Vector4>({});
    Calls::CanvasRenderer_SplitUIVertexStreamsInternal(vertices.Get(), positions.Get(), colors.Get(), uv0s.Get(),
                                                       uv1s.Get(), normals.Get(), tangents.Get());
    ASSERT_EQ(positions->Count(), 2);
    // The checks pick components whose neighbours differ: a z of 6 can come only from the second
    // vertex, and it would be 5 if y and z were swapped.
    EXPECT_EQ((*positions)[1].z, 6.0f);
    ASSERT_EQ(colors->Count(), 2);
    EXPECT_EQ((*colors)[0].g, 20);
    EXPECT_EQ((*colors)[1].a, 80);
    ASSERT_EQ(uv0s->Count(), 2);
    EXPECT_EQ((*uv0s)[0].y, 0.5f);
    ASSERT_EQ(uv1s->Count(), 2);
    EXPECT_EQ((*uv1s)[1].x, 0.75f);
    ASSERT_EQ(normals->Count(), 2);
    EXPECT_EQ((*normals)[0].z, -1.0f);
    ASSERT_EQ(tangents->Count(), 2);
    EXPECT_EQ((*tangents)[0].w, -1.0f);
    EXPECT_EQ((*tangents)[1].y, 1.0f);
}

// The widget layer's lists of one quad: positions, colours, two texture coordinates, normals,
// tangents and its two triangles.
struct QuadLists
{
    // Quad() fills the fields by position, so their order counts. Swapping the two coordinate
    // lists would still compile, as they share a type.
    sr::Ref<sr::List<KolviEngine::Vector3>> positions;
    sr::Ref<sr::List<KolviEngine::Color32>> colors;
    sr::Ref<sr::List<KolviEngine::Vector2>> uv0s, uv1s;
    sr::Ref<sr::List<KolviEngine::Vector3>> normals;
    sr::Ref<sr::List<KolviEngine::Vector4>> tangents;
    sr::Ref<sr::List<int32_t>> indices;
};

class CanvasRendererGeometryTest : public CanvasBindingsTest
{
protected:
    static QuadLists Quad()
    {
        // Corners 0 to 3 run around a square of side 10, and the triangles 0, 1, 2 and 2, 3, 0
        // share the diagonal between corners 0 and 2. The colour bytes all differ, so a misplaced
        // one is noticed.
        return {ListOf<KolviEngine::Vector3>({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}),
                ListOf<KolviEngine::Color32>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}),
                ListOf<KolviEngine::Vector2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}),
                ListOf<KolviEngine::Vector2>({{0, 0}, {0, 0}, {0, 0}, {0, 0}}),
                ListOf<KolviEngine::Vector3>({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}),
                ListOf<KolviEngine::Vector4>({{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}}),
                ListOf<int32_t>({0, 1, 2, 2, 3, 0})};
    }
    // A mesh filled from the lists as the widget layer fills its work mesh.
    static Mesh& MeshOf(const QuadLists& lists)
    {
        // The caller gets a reference and doesn't delete the mesh; it ends with the other live
        // objects when the fixture is torn down.
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        auto* twin = static_cast<KolviEngine::Mesh*>(ToScriptObject(&mesh));
        Calls::Mesh_SetInterfaceGeometryInternal(twin, lists.positions.Get(), lists.colors.Get(), lists.uv0s.Get(),
                                                 lists.uv1s.Get(), lists.normals.Get(), lists.tangents.Get(),
                                                 lists.indices.Get());
        return mesh;
    }
    static KolviEngine::CanvasRenderer* NewRenderer()
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform", "CanvasRenderer"});
        return static_cast<KolviEngine::CanvasRenderer*>(ToScriptObject(gameObject.QueryComponent<CanvasRenderer>()));
    }
    // Passes a null renderer straight on, which the last check of the next test needs.
    static bool Shows(KolviEngine::CanvasRenderer* renderer, int64_t version, const QuadLists& lists)
    {
        return Calls::CanvasRenderer_ShowsInterfaceGeometryInternal(
            renderer, version, lists.positions.Get(), lists.colors.Get(), lists.uv0s.Get(), lists.uv1s.Get(),
            lists.normals.Get(), lists.tangents.Get(), lists.indices.Get());
    }
};

TEST_F(CanvasRendererGeometryTest, TheVersionMovesOnWithEverySetMeshAndClearAndNeverNamesAnotherRenderersGeometry)
{
    KolviEngine::CanvasRenderer* first = NewRenderer();
    KolviEngine::CanvasRenderer* second = NewRenderer();
    // The starting value of a renderer that was never handed a mesh.
    EXPECT_EQ(Calls::CanvasRenderer_get_geometryVersion(first), 0);
    auto* mesh = static_cast<KolviEngine::Mesh*>(ToScriptObject(&MeshOf(Quad())));
    // Holds the versions of both renderers together, so a number used by one may not turn up later
    // at the other either.
    std::set<int64_t> seen;
    // The first letter of a name is read below to tell which renderer the step changed, so a new
    // step's name has to begin with "first" or "second".
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"first SetMesh", [&] { Calls::CanvasRenderer_SetMesh(first, mesh); }},
        {"second SetMesh", [&] { Calls::CanvasRenderer_SetMesh(second, mesh); }},
        {"first SetMesh again", [&] { Calls::CanvasRenderer_SetMesh(first, mesh); }},
        {"first SetMesh of none", [&] { Calls::CanvasRenderer_SetMesh(first, nullptr); }},
        {"second Clear", [&] { Calls::CanvasRenderer_Clear(second); }},
    };
    for (const auto& [name, step] : steps)
    {
        step();
        const int64_t a = Calls::CanvasRenderer_get_geometryVersion(first);
        const int64_t b = Calls::CanvasRenderer_get_geometryVersion(second);
        // Holds from the first step on, where the second renderer still reports 0 and the first
        // has already moved on.
        EXPECT_NE(a, b) << name;
        // Only the changed renderer's version is added. The other one's is still the same as
        // before and would wrongly count as a repeat.
        EXPECT_TRUE(seen.insert(name[0] == 'f' ? a : b).second) << name << ": a version seen before";
    }
    EXPECT_EQ(sr::RaisedClassName([] { Calls::CanvasRenderer_get_geometryVersion(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(CanvasRendererGeometryTest, ARendererShowsOnlyTheListsItWasLastHandedByteForByteAtTheirVersion)
{
    KolviEngine::CanvasRenderer* renderer = NewRenderer();
    // Version 0 is what a new renderer reports, so the version matches and only the missing
    // geometry can make the answer false.
    EXPECT_FALSE(Shows(renderer, 0, Quad())) << "nothing handed over yet";
    Calls::CanvasRenderer_SetMesh(renderer, static_cast<KolviEngine::Mesh*>(ToScriptObject(&MeshOf(Quad()))));
    const int64_t version = Calls::CanvasRenderer_get_geometryVersion(renderer);
    // Quad() builds new lists each time, so a true answer shows that contents are compared and not
    // the list objects.
    EXPECT_TRUE(Shows(renderer, version, Quad()));
    // The right lists alone are not enough; the version has to match as well.
    EXPECT_FALSE(Shows(renderer, version - 1, Quad())) << "another version";

    struct Case
    {
        const char* name;
        std::function<void(QuadLists&)> change;
    };
    // Each case makes one change to a quad that would otherwise match, such as a last colour byte
    // of 17 instead of 16. A removed index, an emptied list and a null list check that lengths
    // count too.
    const Case cases[] = {
        {"a position", [](QuadLists& q) { (*q.positions)[2].x = 10.5f; }},
        {"a colour byte", [](QuadLists& q) { (*q.colors)[3].a = 17; }},
        {"a first coordinate", [](QuadLists& q) { (*q.uv0s)[1].y = 0.5f; }},
        {"a second coordinate", [](QuadLists& q) { (*q.uv1s)[0].x = 1; }},
        {"a normal", [](QuadLists& q) { (*q.normals)[0].z = 1; }},
        {"a tangent", [](QuadLists& q) { (*q.tangents)[3].w = 1; }},
        {"an index", [](QuadLists& q) { (*q.indices)[5] = 1; }},
        {"an index less", [](QuadLists& q) { q.indices->RemoveAt(5); }},
        {"no tangents", [](QuadLists& q) { q.tangents->Clear(); }},
        {"no second coordinates list", [](QuadLists& q) { q.uv1s = nullptr; }},
        {"a vertex more", [](QuadLists& q) {
             // All six channels grow to 5 entries while the indices stay the same, so the lists
             // still fit each other and only the extra vertex, which no triangle uses, makes the
             // difference.
             q.positions->Add({0, 0, 0});
             q.colors->Add({0, 0, 0, 0});
             q.uv0s->Add({0, 0});
             q.uv1s->Add({0, 0});
             q.normals->Add({0, 0, -1});
             q.tangents->Add({1, 0, 0, -1});
         }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so one case's change can't carry over and hide that the next
        // one goes unnoticed.
        QuadLists changed = Quad();
        c.change(changed);
        EXPECT_FALSE(Shows(renderer, version, changed)) << c.name;
    }

    Calls::CanvasRenderer_Clear(renderer);
    // Asks with the version read after Clear, so a false answer can't be put down to an outdated
    // version.
    EXPECT_FALSE(Shows(renderer, Calls::CanvasRenderer_get_geometryVersion(renderer), Quad())) << "cleared";
    // The self is resolved before the lists are looked at, so neither the version 1 nor the valid
    // quad plays a part.
    EXPECT_EQ(sr::RaisedClassName([] { Shows(nullptr, 1, Quad()); }), "System.NullReferenceException");
}

}  // namespace
