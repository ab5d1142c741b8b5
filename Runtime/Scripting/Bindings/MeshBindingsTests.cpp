// Meshes and mesh filters through their internal calls: channels in and out of script arrays and
// lists, the refusals of a mesh scripts may not read, texture coordinates by dimension, triangles
// with their checks, and a filter's own mesh instance.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
using KolviEngine::Color32;
using KolviEngine::Vector2;
using KolviEngine::Vector3;
using KolviEngine::Vector4;

// Builds a script array of exactly the given values. The returned Ref owns it, so a test that
// writes ArrayOf(...).Get() inside a call passes a raw pointer that stays valid until that full
// expression ends, which covers the call.
template <class T>
sr::Ref<sr::Array<T>> ArrayOf(std::initializer_list<T> values)
{
    sr::Ref<sr::Array<T>> array = sr::Array<T>::New(values.size());
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

// Same ownership rule as ArrayOf, but the values go in one at a time through Add, so the list
// grows as a script's own list would. Use it for the calls that take a list instead of an array.
template <class T>
sr::Ref<sr::List<T>> ListOf(std::initializer_list<T> values)
{
    sr::Ref<sr::List<T>> list = sr::New<sr::List<T>>();
    for (const T& value : values)
        list->Add(value);
    return list;
}

class MeshBindingsTest : public ::testing::Test
{
protected:
    // The members below are constructed before this body runs, so the class registry, the assembly
    // manager and the pool scope already exist when the bridges go in and the engine assembly is
    // loaded.
    MeshBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    }
    // Objects go first, while the bridges are still installed, because engine objects here have
    // script twins bound to them. The members are destroyed only after this body, in reverse order
    // of declaration.
    ~MeshBindingsTest() override
    {
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    // Static so that its address can be handed to m_Environment in a default member initializer.
    // Game objects, meshes and renderers must be registered here before a test can create them by
    // class.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterMeshClasses(registry);
        RegisterRendererClasses(registry);
    }
    // A mesh made as a script constructor makes it (the mesh keeps its twin), named, with a
    // triangle's three positions.
    KolviEngine::Mesh* NewTriangle(const char* name)
    {
        sr::Ref<KolviEngine::Mesh> twin = sr::New<KolviEngine::Mesh>();
        // Creates the engine mesh and binds it to the twin. Until this has run, the twin has no
        // engine object for RequireEngineObject to find, so naming the mesh and setting its
        // positions must come after it.
        Calls::Mesh_Internal_Create(twin.Get());
        RequireEngineObject<Mesh>(twin.Get()).SetName(name);
        // The corners span 0 to 4 in x and 0 to 2 in y, with z flat. Tests rely on the resulting
        // bounds, centre (2, 1, 0) and extent (2, 1, 0), and on the count of three vertices.
        Calls::Mesh_set_vertices(twin.Get(), ArrayOf<Vector3>({{0, 0, 0}, {0, 2, 0}, {4, 0, 0}}).Get());
        // The local Ref ends here, so the raw pointer is good only as long as the mesh lives and
        // keeps its twin. A test that destroys the mesh must take its own Ref first.
        return twin.Get();
    }
    // Gives the engine side of a twin, so a test can check state directly instead of trusting the
    // script getters. The reference is valid until the mesh is destroyed.
    static Mesh& EngineMesh(KolviEngine::Mesh* twin) { return RequireEngineObject<Mesh>(twin); }

    // Declaration order matters: the environment is built first and destroyed last, so the
    // assembly manager and the pool scope exist only inside its lifetime.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

TEST_F(MeshBindingsTest, AMeshMadeFromScriptIsReadableAndTakesPositionsFromArraysAndLists)
{
    KolviEngine::Mesh* twin = NewTriangle("Wedge");
    Mesh& mesh = EngineMesh(twin);
    EXPECT_TRUE(mesh.IsReadable());
    EXPECT_EQ(ToScriptObject(&mesh), twin) << "the script object is bound to the new mesh";
    sr::Ref<sr::Array<Vector3>> positions = Calls::Mesh_get_vertices(twin);
    ASSERT_EQ(positions->Length(), 3u);
    EXPECT_EQ((*positions)[1].y, 2.0f);
    // Extent is half the size: x runs from 0 to 4, giving centre 2 and extent 2, and y runs from 0
    // to 2, giving 1 and 1.
    EXPECT_EQ(mesh.GetLocalAABB().m_Center, Vector3f(2, 1, 0)) << "a new vertex count recomputes the bounds";
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(2, 1, 0));

    // Four positions replace three, so this checks the list path and also that the vertex count
    // follows the new data rather than being fixed by the first set.
    Calls::Mesh_SetVerticesInternal(twin, ListOf<Vector3>({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}).Get());
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ((*Calls::Mesh_get_vertices(twin))[3].z, 4.0f);

    Calls::Mesh_SetVerticesInternal(twin, nullptr);
    EXPECT_EQ(mesh.GetVertexCount(), 0u) << "a null list sets no positions";
    EXPECT_EQ(Calls::Mesh_get_vertices(twin)->Length(), 0u);
}

TEST_F(MeshBindingsTest, AMeshScriptsMayNotReadRefusesEveryDataCallWithItsName)
{
    struct RefusalCase
    {
        const char* message;
        std::function<int64_t(KolviEngine::Mesh*)> call; // the returned array's length, or -1
    };
    // Wraps a call that returns nothing so it fits the same function type as the getters. The -1
    // it returns cannot be an array length, which lets the loop tell setters from getters.
    auto none = [](auto call) {
        return [call](KolviEngine::Mesh* self) -> int64_t {
            call(self);
            return -1;
        };
    };
    // Several setters are given data that would leave a mark if they got through: one position
    // would turn the count of three into one, and null normals would drop the channel. The checks
    // after the loop look for such marks.
    const RefusalCase cases[] = {
        {"Not allowed to access vertices on mesh 'Rock'", [](auto* s) { return Calls::Mesh_get_vertices(s)->Length(); }},
        {"Not allowed to access vertices on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_set_vertices(s, ArrayOf<Vector3>({{9, 9, 9}}).Get()); })},
        {"Not allowed to access vertices on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_SetVerticesInternal(s, ListOf<Vector3>({{9, 9, 9}}).Get()); })},
        {"Not allowed to access normals on mesh 'Rock'", [](auto* s) { return Calls::Mesh_get_normals(s)->Length(); }},
        {"Not allowed to access normals on mesh 'Rock'", none([](auto* s) { Calls::Mesh_SetNormalsInternal(s, nullptr); })},
        {"Not allowed to access tangents on mesh 'Rock'", [](auto* s) { return Calls::Mesh_get_tangents(s)->Length(); }},
        {"Not allowed to access tangents on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_SetTangentsInternal(s, nullptr); })},
        {"Not allowed to access uv on mesh 'Rock'", [](auto* s) { return Calls::Mesh_get_uv(s)->Length(); }},
        {"Not allowed to access uv on mesh 'Rock'", [](auto* s) { return Calls::Mesh_get_uv2(s)->Length(); }},
        {"Not allowed to access uv on mesh 'Rock'", none([](auto* s) { Calls::Mesh_set_uv(s, nullptr); })},
        {"Not allowed to access uv on mesh 'Rock'", none([](auto* s) { Calls::Mesh_SetUVsInternal(s, nullptr, 0, 2, 0); })},
        {"Not allowed to access colors on mesh 'Rock'", [](auto* s) { return Calls::Mesh_get_colors32(s)->Length(); }},
        {"Not allowed to access colors on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_SetColors32Internal(s, nullptr); })},
        {"Not allowed to call RecalculateBounds() on mesh 'Rock'", none([](auto* s) { Calls::Mesh_RecalculateBounds(s); })},
        {"Not allowed to call RecalculateNormals() on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_RecalculateNormals(s); })},
        {"Not allowed to access triangles on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_set_triangles(s, ArrayOf<int32_t>({0, 2, 1}).Get()); })},
        {"Not allowed to call SetTriangles() on mesh 'Rock'",
         none([](auto* s) { Calls::Mesh_SetTrianglesInternal(s, ListOf<int32_t>({0, 2, 1}).Get(), 0); })},
        {"Not allowed to call GetIndices() on mesh 'Rock'", [](auto* s) { return Calls::Mesh_GetIndices(s, 0)->Length(); }},
    };
    KolviEngine::Mesh* twin = NewTriangle("Rock");
    // Triangles and normals have to be set while the mesh is still readable, since the same calls
    // are refused once the flag is off.
    Calls::Mesh_set_triangles(twin, ArrayOf<int32_t>({0, 1, 2}).Get());
    Calls::Mesh_SetNormalsInternal(twin, ListOf<Vector3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}).Get());
    Mesh& mesh = EngineMesh(twin);
    mesh.SetIsReadable(false);
    // A copy, not a reference, so the comparison after the loop is against the bounds as they were
    // before the refused calls.
    const AABB bounds = mesh.GetLocalAABB();
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A fresh capture for each case, so the count of one below covers this call alone and a
        // second message from the same call would fail the test.
        LogCapture log;
        const int64_t length = c.call(twin);
        if (length >= 0)
        {
            EXPECT_EQ(length, 0) << "a refused getter answers a zero-length array";
        }
        // ASSERT rather than EXPECT, because the next lines index the first message and would read
        // past the end if nothing was logged.
        ASSERT_EQ(log.GetMessages().size(), 1u);
        EXPECT_EQ(log.GetMessages()[0].message, c.message);
        EXPECT_EQ(log.GetMessages()[0].type, kLogTypeError);
    }
    // A refusal must have no side effect: the vertex count, the normals, the sub-mesh's index
    // count and the bounds are what they were before the loop.
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_TRUE(mesh.HasChannel(kShaderChannelNormal));
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 3u);
    EXPECT_EQ(mesh.GetLocalAABB(), bounds);

    LogCapture log;
    // The mesh is still unreadable here. Clear is the exception to the refusals above, and it must
    // really empty the mesh as well as stay silent.
    Calls::Mesh_Clear(twin, false);
    EXPECT_TRUE(log.GetMessages().empty()) << "clearing is allowed";
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
}

TEST_F(MeshBindingsTest, TextureCoordinatesAreSetForDimensionsTwoToFourOnly)
{
    KolviEngine::Mesh* twin = NewTriangle("Panel");
    Mesh& mesh = EngineMesh(twin);
    EXPECT_EQ(Calls::Mesh_get_uv2(twin)->Length(), 0u) << "no second set yet";

    struct DimensionCase
    {
        int32_t dimension;
        bool sets;
    };
    // Dimensions outside 2 to 4 are ignored without a message, so the absence of the channel is
    // the only sign of refusal. Both edges of the range, 1 and 5, are covered, and zero too.
    const DimensionCase cases[] = {{1, false}, {5, false}, {0, false}, {2, true}, {3, true}, {4, true}};
    // Twelve consecutive floats, 1 to 12, so a value read back tells where in the memory it came
    // from. That is enough for three elements of the largest dimension.
    sr::Ref<sr::Array<Vector4>> values = ArrayOf<Vector4>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    for (const DimensionCase& c : cases)
    {
        SCOPED_TRACE(c.dimension);
        // Clears the second set before each case. Without it, the channel left by one accepted
        // dimension would still be there for the next case and hide a failure. It runs before the
        // capture starts, so its own output is not counted.
        mesh.SetUVs(1, nullptr, 2, 0);
        LogCapture log;
        // Three elements of the dimension's size, read from the start of the array's floats.
        Calls::Mesh_SetUVsInternal(twin, values.Get(), 1, c.dimension, 3);
        EXPECT_TRUE(log.GetMessages().empty());
        ASSERT_EQ(mesh.HasChannel(kShaderChannelTexCoord1), c.sets);
        if (!c.sets)
            continue;
        // The channel keeps the dimension it was given, while the getter below still hands out
        // two-component vectors.
        EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, c.dimension);
        sr::Ref<sr::Array<Vector2>> uv2 = Calls::Mesh_get_uv2(twin);
        ASSERT_EQ(uv2->Length(), 3u);
        // With dimension 2 the elements are (1, 2), (3, 4), (5, 6), so the second x is 3. With
        // dimension 3 it is 4 and with dimension 4 it is 5. A fixed stride of four floats would
        // give 5 each time.
        EXPECT_EQ((*uv2)[1].x, float(c.dimension + 1)) << "the second element starts after the first's components";
    }
    Calls::Mesh_SetUVsInternal(twin, nullptr, 1, 2, 3);
    EXPECT_FALSE(mesh.HasChannel(kShaderChannelTexCoord1)) << "null values clear the set";

    // The array setter works on the first set, and null clears it just as it clears the second set
    // above.
    Calls::Mesh_set_uv(twin, ArrayOf<Vector2>({{0, 0}, {0, 1}, {1, 0}}).Get());
    EXPECT_EQ((*Calls::Mesh_get_uv(twin))[2].x, 1.0f);
    Calls::Mesh_set_uv(twin, nullptr);
    EXPECT_EQ(Calls::Mesh_get_uv(twin)->Length(), 0u);
}

TEST_F(MeshBindingsTest, AChannelOfAnotherCountThanTheVerticesIsRefusedByName)
{
    KolviEngine::Mesh* twin = NewTriangle("Cone");
    struct CountCase
    {
        const char* name;
        std::function<void()> set;
    };
    // Each setter gets one element for a mesh of three vertices. The name is the word expected in
    // the message, so it must match the engine's spelling for that channel.
    const CountCase cases[] = {
        {"normals", [&] { Calls::Mesh_SetNormalsInternal(twin, ListOf<Vector3>({{0, 0, 1}}).Get()); }},
        {"tangents", [&] { Calls::Mesh_SetTangentsInternal(twin, ListOf<Vector4>({{1, 0, 0, 1}}).Get()); }},
        {"colors", [&] { Calls::Mesh_SetColors32Internal(twin, ListOf<Color32>({{1, 2, 3, 4}}).Get()); }},
        {"uv", [&] { Calls::Mesh_set_uv(twin, ArrayOf<Vector2>({{0, 0}}).Get()); }},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.set();
        EXPECT_EQ(log.CountMessage(std::string("Mesh.") + c.name +
                                   " is out of bounds. The supplied array needs to be the same size as the "
                                   "Mesh.vertices array."),
                  1u);
    }
    // The mask must hold the position bit alone: a refused channel is not added in part, nor
    // padded up to the vertex count.
    EXPECT_EQ(EngineMesh(twin).GetVertexData().GetChannelMask(), ChannelBit(kShaderChannelVertex));

    // The same setters accept data once the count matches the three vertices. The last colour has
    // a partial alpha and the second tangent a negative w, so a lost component or sign would show.
    Calls::Mesh_SetColors32Internal(twin, ListOf<Color32>({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}}).Get());
    sr::Ref<sr::Array<Color32>> colors = Calls::Mesh_get_colors32(twin);
    ASSERT_EQ(colors->Length(), 3u);
    EXPECT_EQ((*colors)[2].b, 255);
    EXPECT_EQ((*colors)[2].a, 128);
    Calls::Mesh_SetTangentsInternal(twin, ListOf<Vector4>({{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 0, 1}}).Get());
    EXPECT_EQ((*Calls::Mesh_get_tangents(twin))[1].w, -1.0f);
}

TEST_F(MeshBindingsTest, InterfaceVerticesSetEveryListInOneCallAndAnUnreadableMeshRefusesEachChannel)
{
    KolviEngine::Mesh* twin = NewTriangle("Panel");
    // Kept as a lambda so the readable and the unreadable pass send identical data. The arguments
    // after the mesh are positions, colours, two sets of texture coordinates, normals and
    // tangents.
    const auto setAll = [twin] {
        Calls::Mesh_SetInterfaceVerticesInternal(
            twin, ListOf<Vector3>({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}).Get(),
            ListOf<Color32>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}).Get(),
            ListOf<Vector2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}).Get(), ListOf<Vector2>({{2, 2}, {2, 2}, {2, 2}, {3, 3}}).Get(),
            nullptr, ListOf<Vector4>({{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}}).Get());
    };
    // The mesh goes from three vertices to four here. The other lists also hold four elements, so
    // the positions must be applied first or those lists would fail the check against the old
    // count.
    setAll();
    Mesh& mesh = EngineMesh(twin);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_FALSE(mesh.HasChannel(kShaderChannelNormal)) << "a null list leaves its channel out";
    EXPECT_EQ((*Calls::Mesh_get_colors32(twin))[3].a, 16);
    EXPECT_EQ((*Calls::Mesh_get_uv2(twin))[3].x, 3.0f);
    EXPECT_EQ((*Calls::Mesh_get_vertices(twin))[2].y, 10.0f);
    // The square runs from 0 to 10 in x and y, so half its size is 5. The bounds were recomputed
    // because the vertex count changed.
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(5, 5, 0));

    mesh.SetIsReadable(false);
    LogCapture log;
    setAll();
    std::vector<std::string> messages;
    for (const CapturedLogMessage& message : log.GetMessages())
        messages.push_back(message.message);
    // One message per list, in the order the channels are applied. Normals are refused although
    // their list is null, so the readable check comes before any look at the list. The two uv
    // lines stand for the two sets.
    const std::vector<std::string> expected = {
        "Not allowed to access vertices on mesh 'Panel'", "Not allowed to access colors on mesh 'Panel'",
        "Not allowed to access uv on mesh 'Panel'",       "Not allowed to access uv on mesh 'Panel'",
        "Not allowed to access normals on mesh 'Panel'",  "Not allowed to access tangents on mesh 'Panel'"};
    EXPECT_EQ(messages, expected);
}

TEST_F(MeshBindingsTest, InterfaceGeometryClearsAndRefillsInOneCallAndAnUnreadableMeshRefusesAsTheThreeCallsDo)
{
    KolviEngine::Mesh* twin = NewTriangle("Badge");
    // Takes the same lists as the interface vertices call, plus triangle indices at the end. The
    // indices use vertex 3, which the original triangle lacks, so they can be valid only after the
    // four positions are in.
    const auto fill = [twin] {
        Calls::Mesh_SetInterfaceGeometryInternal(
            twin, ListOf<Vector3>({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}).Get(),
            ListOf<Color32>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}).Get(),
            ListOf<Vector2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}).Get(), nullptr, nullptr, nullptr,
            ListOf<int32_t>({0, 1, 2, 2, 3, 0}).Get());
    };
    fill();
    Mesh& mesh = EngineMesh(twin);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_FALSE(mesh.HasChannel(kShaderChannelNormal)) << "a null list leaves its channel out";
    EXPECT_EQ((*Calls::Mesh_get_colors32(twin))[3].a, 16);
    const sr::Ref<sr::Array<int32_t>> indices = Calls::Mesh_GetIndices(twin, 0);
    ASSERT_EQ(indices->Length(), 6u);
    EXPECT_EQ((*indices)[4], 3);
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(5, 5, 0));
    // The sub-mesh carries bounds of its own, which must be filled in along with those of the
    // mesh.
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Extent, Vector3f(5, 5, 0));

    mesh.SetIsReadable(false);
    LogCapture log;
    fill();
    std::vector<std::string> messages;
    for (const CapturedLogMessage& message : log.GetMessages())
        messages.push_back(message.message);
    // The six channel refusals come in the same order as for the vertices call, null lists
    // included, followed by the refusal of the triangles. Comparing whole vectors checks order and
    // number at once.
    const std::vector<std::string> expected = {
        "Not allowed to access vertices on mesh 'Badge'", "Not allowed to access colors on mesh 'Badge'",
        "Not allowed to access uv on mesh 'Badge'",       "Not allowed to access uv on mesh 'Badge'",
        "Not allowed to access normals on mesh 'Badge'",  "Not allowed to access tangents on mesh 'Badge'",
        "Not allowed to call SetTriangles() on mesh 'Badge'"};
    EXPECT_EQ(messages, expected);
    // Clearing is not subject to the readable flag, so a refused refill does not keep the old
    // geometry: the four vertices are gone and nothing replaces them.
    EXPECT_EQ(mesh.GetVertexCount(), 0u) << "the clear still empties it";
}

TEST_F(MeshBindingsTest, TrianglesAreCheckedAndIndicesReadBackPerSubMesh)
{
    KolviEngine::Mesh* twin = NewTriangle("Shard");
    Mesh& mesh = EngineMesh(twin);
    Calls::Mesh_set_triangles(twin, ArrayOf<int32_t>({0, 1, 2}).Get());
    sr::Ref<sr::Array<int32_t>> indices = Calls::Mesh_GetIndices(twin, 0);
    ASSERT_EQ(indices->Length(), 3u);
    EXPECT_EQ((*indices)[2], 2);
    EXPECT_EQ(mesh.GetSubMeshCount(), 1u);

    struct TriangleCase
    {
        std::vector<int32_t> indices;
        int32_t subMesh;
        const char* message;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is the first one too high, and -1
    // checks the lower end. Sub-mesh 1 is refused because the mesh has only sub-mesh 0; setting
    // triangles does not add one.
    const TriangleCase cases[] = {
        {{0, 1, 3}, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3"},
        {{0, 1}, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 2}, 1, "Failed setting triangles. Submesh index is out of bounds."},
        {{0, -1, 2}, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3"},
    };
    for (const TriangleCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Built by hand because ListOf takes an initializer list and the case holds a vector.
        sr::Ref<sr::List<int32_t>> list = sr::New<sr::List<int32_t>>();
        for (int32_t index : c.indices)
            list->Add(index);
        LogCapture log;
        Calls::Mesh_SetTrianglesInternal(twin, list.Get(), c.subMesh);
        EXPECT_EQ(log.CountMessage(c.message), 1u);
        // Bad input must be rejected before the old indices are dropped, so the three set at the
        // start survive each case.
        EXPECT_EQ(Calls::Mesh_GetIndices(twin, 0)->Length(), 3u) << "the sub-mesh keeps its triangles";
    }

    LogCapture log;
    // An index past the last sub-mesh logs an error and still returns an empty array, not null, so
    // a caller can read its length.
    EXPECT_EQ(Calls::Mesh_GetIndices(twin, 4)->Length(), 0u);
    EXPECT_EQ(log.CountMessage("Failed getting indices. Submesh index is out of bounds."), 1u);
    Calls::Mesh_SetTrianglesInternal(twin, nullptr, 0);
    EXPECT_EQ(Calls::Mesh_GetIndices(twin, 0)->Length(), 0u) << "a null list sets no triangles";
}

TEST_F(MeshBindingsTest, NormalsAndBoundsAreRecomputedFromThePositions)
{
    KolviEngine::Mesh* twin = NewTriangle("Flat");
    Mesh& mesh = EngineMesh(twin);
    // The winding decides the sign of the normal. Taken as 0, 2, 1, the edges are (4, 0, 0) and
    // (0, 2, 0), whose cross product is (0, 0, 8), or (0, 0, 1) once normalized. The order 0, 1, 2
    // would point to negative z.
    Calls::Mesh_set_triangles(twin, ArrayOf<int32_t>({0, 2, 1}).Get());
    Calls::Mesh_RecalculateNormals(twin);
    sr::Ref<sr::Array<Vector3>> normals = Calls::Mesh_get_normals(twin);
    ASSERT_EQ(normals->Length(), 3u);
    for (uintptr_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*normals)[i].z, 1.0f) << i;
        EXPECT_EQ((*normals)[i].x, 0.0f) << i;
    }

    // Three positions again, but reaching 6 in y and 2 in z. Since the count is unchanged, the
    // bounds stay stale until the explicit recalculation, which then gives centre and extent (2,
    // 3, 1).
    Calls::Mesh_set_vertices(twin, ArrayOf<Vector3>({{0, 0, 0}, {0, 6, 0}, {4, 0, 2}}).Get());
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(2, 1, 0)) << "the same count keeps the bounds";
    Calls::Mesh_RecalculateBounds(twin);
    EXPECT_EQ(mesh.GetLocalAABB().m_Center, Vector3f(2, 3, 1));
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(2, 3, 1));
}

TEST_F(MeshBindingsTest, ExtractListDataGivesTheListsItemArray)
{
    sr::Ref<sr::List<Vector2>> list = ListOf<Vector2>({{1, 2}});
    // Compares pointers, so a copy with equal contents would fail: the caller gets the very array
    // the list stores its items in. A null list gives null and raises nothing.
    EXPECT_EQ(Calls::Mesh_ExtractListData(list.Get()), static_cast<sr::ArrayBase*>(list->_items.Get()));
    EXPECT_EQ(Calls::Mesh_ExtractListData(nullptr), nullptr);
}

TEST_F(MeshBindingsTest, AFiltersOwnMeshIsACopyMadeOnceAndTheFilterTurnsToIt)
{
    KolviEngine::Mesh* shared = NewTriangle("Hull");
    Kolvi::GameObject& ship = CreateGameObject("Ship", {"Transform", "MeshFilter"});
    MeshFilter& filter = *ship.QueryComponent<MeshFilter>();
    auto* filterTwin = static_cast<KolviEngine::MeshFilter*>(ToScriptObject(&filter));
    Calls::MeshFilter_set_mesh(filterTwin, shared);
    EXPECT_EQ(Calls::MeshFilter_get_sharedMesh(filterTwin), shared);

    // This getter has a side effect: the first ask copies the shared mesh, adds " Instance" to the
    // name and makes the filter use the copy, so the shared getter returns it from then on.
    sr::Ref<KolviEngine::Mesh> own = Calls::MeshFilter_get_mesh(filterTwin);
    ASSERT_NE(own, shared);
    EXPECT_STREQ(EngineMesh(own.Get()).GetName(), "Hull Instance");
    EXPECT_EQ(Calls::Mesh_get_vertices(own.Get())->Length(), 3u);
    EXPECT_EQ(Calls::MeshFilter_get_sharedMesh(filterTwin), own);
    EXPECT_EQ(Calls::MeshFilter_get_mesh(filterTwin), own) << "the second ask returns the same instance";
    EXPECT_EQ(EngineMesh(shared).GetVertexCount(), 3u) << "the shared mesh is untouched";

    // Setting null drops the filter's own instance as well. The shared getter then answers null
    // and creates nothing, whereas the next call to the mesh getter makes an empty mesh.
    Calls::MeshFilter_set_mesh(filterTwin, nullptr);
    EXPECT_EQ(Calls::MeshFilter_get_sharedMesh(filterTwin), nullptr);
    sr::Ref<KolviEngine::Mesh> fresh = Calls::MeshFilter_get_mesh(filterTwin);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(EngineMesh(fresh.Get()).GetName(), "Ship") << "a filter without a mesh gets a new one named after it";
    EXPECT_EQ(EngineMesh(fresh.Get()).GetVertexCount(), 0u);
}

TEST_F(MeshBindingsTest, ANullOrDestroyedMeshOrFilterRaisesNullReference)
{
    // Covers a null twin for a getter, for a call that returns nothing and for a filter. Each must
    // raise the script exception rather than log an error or crash.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Mesh_get_vertices(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Mesh_Clear(nullptr, true); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::MeshFilter_get_mesh(nullptr); }), "System.NullReferenceException");
    // The test holds the twin: the destroyed mesh lets go of it.
    sr::Ref<KolviEngine::Mesh> twin = NewTriangle("Gone");
    // Destroys only the engine side. The twin is still a live script object, so the call below
    // must notice the missing engine mesh and not rely on the pointer being null.
    Object::DestroySingle(&EngineMesh(twin.Get()));
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Mesh_RecalculateBounds(twin.Get()); }), "System.NullReferenceException");
}

} // namespace
