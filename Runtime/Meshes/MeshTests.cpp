/*
 * Tests a Mesh by its effects: the bytes and calls that reach a recording graphics device, the
 * messages its users get, the errors it logs and the data it hands back. The MeshTest fixture
 * builds an object environment and a fresh device for each test, and tears down the objects before
 * the device. Most cases edit a mesh, ask for its buffers or data and compare them with values
 * worked out by hand. Cases on shared records acquire one, edit the mesh and check that the
 * holder's copy is unchanged. The interface cases run a one-step fill beside the equivalent
 * separate calls and require the same geometry, flags and messages from both.
 */
#include "Runtime/Meshes/Mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h" // ColorRGBA32
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Records the mesh messages it receives.
class MeshUserRecorder : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(MeshUserRecorder, Kolvi::Component, 39, false)
public:
    MeshUserRecorder(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass()
    {
        // Both modify messages go in without a parameter, while the delete message is registered
        // with its own parameter type, so that Record can read the dying mesh from its data.
        RegisterMessageHandler(kClassID, kOnDidModifyMesh, &Record, kMessageParameterNone);
        RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, &Record, kMessageParameterNone);
        RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &Record, kOnDidModifyMeshDelete.parameterType);
    }

    // One list serves all recorders, so it outlives a single test. The fixture's constructor
    // empties it, and tests clear it again before the step whose messages they compare.
    static inline std::vector<std::string> s_Received;
    // Links this recorder into a mesh's list of users. One node can sit in one list at a time; a
    // test either unlinks it by hand or lets the mesh's destruction do so.
    ListNode<Object> node{this};

protected:
    ~MeshUserRecorder() override = default;

private:
    static void Record(Object&, int32_t messageID, MessageData& data)
    {
        // An entry is the message name, followed by a space and the object's name when the message
        // carries an object: "OnDidModifyMesh" for a plain edit, "OnDidModifyMeshDelete Rock" when
        // a mesh named Rock goes away. Tests compare these strings exactly.
        std::string entry = GetMessageTable()->GetMessageName(messageID);
        if (data.GetObject())
            entry += std::string(" ") + data.GetObject()->GetName();
        s_Received.push_back(entry);
    }
};

void RegisterTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    // Handing over InitializeClass as the class callback is what gets the recorder's three message
    // handlers registered. Without it a recorder could be created but would hear nothing.
    RegisterClassCallbacksOf<MeshUserRecorder>(registry, &MeshUserRecorder::InitializeClass);
}

struct MeshTest : ::testing::Test
{
    MeshTest()
    {
        // The environment member is constructed before this body runs, so the object model exists
        // by the time the device is installed. A new device per test also means that call counts
        // start afresh.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        MeshUserRecorder::s_Received.clear();
    }
    ~MeshTest() override
    {
        // Objects go first because a mesh deletes its device buffers as it is destroyed and needs
        // a living device for that. The environment member is destroyed after this body, so the
        // object model outlasts both steps.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
    }
    // The cast holds because the constructor installed a RecordingGfxDevice; a test that set
    // another device type would break it.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // A device buffer's bytes (the recording device keeps them in plain memory).
    template <class T>
    std::vector<T> BufferContents(GfxBuffer* buffer)
    {
        // Maps the whole buffer and copies it out as whole elements of T, so 48 bytes read as
        // uint16_t give 24 values and a remainder smaller than T is dropped. A null mapping gives
        // an empty vector, which then fails the caller's comparison instead of crashing.
        const auto* bytes = static_cast<const T*>(Device().BeginBufferWrite(buffer, 0, buffer->size));
        return bytes ? std::vector<T>(bytes, bytes + buffer->size / sizeof(T)) : std::vector<T>{};
    }
    // Makes a mesh with positions and no other channel or index. Vertex i lies at (i, i % 2, 0),
    // so vertex 1 is (1, 1, 0) and vertex 3 is (3, 1, 0); several tests rely on these values. The
    // reference stays valid until the object is destroyed, at the latest by the fixture's
    // teardown.
    Mesh& NewMesh(uint32_t vertexCount)
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            positions[i] = Vector3f(float(i), float(i % 2), 0.0f);
        mesh->SetVertices(positions.data(), vertexCount);
        return *mesh;
    }

    ObjectModelEnvironment environment{&RegisterTestClasses};
};

// Read as a strip, the six indices form four windows: 0 1 2, 1 2 2, 2 2 3 and 2 3 4. The middle
// two name vertex 2 twice and cover no area, so two real triangles remain.
const uint32_t kStrip[] = {0, 1, 2, 2, 3, 4};
const uint32_t kQuad[] = {0, 1, 2, 3};
} // namespace

TEST_F(MeshTest, ANewMeshHasOneEmptyTriangleSubMeshAndNothingToDraw)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangles);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_TRUE(mesh->IsReadable());
    // Both dirty flags start set, so the first successful request for buffers uploads everything
    // without needing an edit first.
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty),
              Mesh::kVerticesDirty | Mesh::kIndicesDirty);
    EXPECT_EQ(mesh->GetSubMeshIndexData(0), nullptr);
    MeshBuffers buffers;
    // A stale count is planted on purpose: the failed call below must reset the output and not
    // leave the caller with three streams that do not exist.
    buffers.streamCount = 3;
    EXPECT_FALSE(mesh->GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex)));
    EXPECT_EQ(buffers.streamCount, 0u);
    EXPECT_EQ(buffers.declaration, nullptr);
}

TEST_F(MeshTest, StripsAndQuadsUploadATriangleCopyAfterThePlainIndices)
{
    Mesh& mesh = NewMesh(5);
    // The second sub-mesh has to exist before it is given indices, since setting indices on a
    // sub-mesh past the count is refused.
    mesh.SetSubMeshCount(2, false);
    ASSERT_TRUE(mesh.SetIndices(kStrip, 6, 0, kPrimitiveTriangleStrip, 0));
    ASSERT_TRUE(mesh.SetIndices(kQuad, 4, 1, kPrimitiveQuads, 0));
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex)));
    // A successful upload clears both flags, which is how a later request knows that the buffers
    // are current.
    EXPECT_EQ(mesh.GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    const std::vector<uint16_t> uploaded = BufferContents<uint16_t>(buffers.indexBuffer);
    // The first ten values are the strip and the quad as given. Then come the strip's triangles, 0
    // 1 2 and 3 2 4: windows naming a vertex twice are dropped, and the window at odd position 3
    // has its first two indices swapped to keep the winding. The quad's triangles, 0 1 2 and 0 2
    // 3, come last.
    EXPECT_EQ(uploaded, (std::vector<uint16_t>{0, 1, 2, 2, 3, 4, 0, 1, 2, 3, 0, 1, 2, 3, 2, 4, 0, 1, 2, 0, 2, 3}));

    // Strips draw as strips unless asked; quads draw from their copy unless strips are.
    const DrawBuffersRange strip = mesh.GetDrawRange(0);
    EXPECT_EQ(strip.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(strip.firstIndexByte, 0u);
    const DrawBuffersRange stripTriangles = mesh.GetDrawRange(0, true);
    EXPECT_EQ(stripTriangles.topology, kPrimitiveTriangles);
    // Ten plain indices of two bytes each put the first triangle copy at byte 20. The strip's copy
    // takes 6 * 2 = 12 bytes, so the quad's copy starts at 20 + 12 = 32.
    EXPECT_EQ(stripTriangles.firstIndexByte, 20u);
    EXPECT_EQ(stripTriangles.indexCount, 6u);
    const DrawBuffersRange quad = mesh.GetDrawRange(1);
    EXPECT_EQ(quad.topology, kPrimitiveTriangles);
    EXPECT_EQ(quad.firstIndexByte, 32u);
    EXPECT_EQ(quad.indexCount, 6u);
    // The flag that turns a strip into triangles has the opposite effect on a quad, which is then
    // drawn from its plain indices with its own topology.
    EXPECT_EQ(mesh.GetDrawRange(1, true).topology, kPrimitiveQuads);
}

TEST_F(MeshTest, PrimitiveCountsFollowEachTopology)
{
    Mesh& mesh = NewMesh(7);
    const uint32_t indices[] = {0, 1, 2, 3, 4, 5, 6};
    // Indexed by the topology value itself, so the table depends on the order of that enumeration.
    // With seven indices a strip gives 7 - 2 = 5 primitives and points give 7. Incomplete
    // primitives are left out, as where 7 / 2 gives 3.
    const int32_t expected[] = {2, 5, 2, 3, 6, 7};
    for (int32_t topology = kPrimitiveTriangleStrip; topology <= kPrimitivePoints; ++topology)
    {
        ASSERT_TRUE(mesh.SetIndices(indices, 7, 0, topology, 0));
        EXPECT_EQ(mesh.GetPrimitiveCount(), expected[topology]) << topology;
    }
    // Plain triangles are checked apart from the loop because seven indices would be refused:
    // their count must be a multiple of 3.
    const uint32_t triangles[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(mesh.GetPrimitiveCount(), 2);
}

TEST_F(MeshTest, UploadFillsOneBufferPerStreamAndDrawsWithACachedDeclaration)
{
    Mesh& mesh = NewMesh(3);
    const ColorRGBA32 colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    mesh.SetColors32(colors, 3);
    MeshBuffers first, second;
    const uint32_t required = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor);
    ASSERT_TRUE(mesh.GetMeshBuffers(first, required));
    ASSERT_EQ(first.streamCount, 1u);
    // Three floats of position and four bytes of colour make 12 + 4 = 16 bytes per vertex, hence
    // 48 bytes for three vertices. Both channels share one stream, and the colour of a vertex
    // starts 12 bytes into it.
    EXPECT_EQ(first.streams[0].stride, 16u);
    const std::vector<uint8_t> bytes = BufferContents<uint8_t>(first.streams[0].buffer);
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(std::memcmp(bytes.data() + 12, &colors[0], 4), 0);
    ASSERT_NE(first.declaration, nullptr);
    ASSERT_TRUE(mesh.GetMeshBuffers(second, required));
    // The pointers are compared, not the contents: an equal layout must get the same cached
    // declaration back instead of a new one.
    EXPECT_EQ(second.declaration, first.declaration);

    // A channel the mesh lacks and the device requires comes from a default stream.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().optionalVertexChannels = 0x86;
    MeshBuffers withNormal;
    ASSERT_TRUE(mesh.GetMeshBuffers(withNormal, required | ChannelBit(kShaderChannelNormal)));
    ASSERT_EQ(withNormal.streamCount, 2u);
    EXPECT_EQ(withNormal.streams[1].stride, 8u);
    EXPECT_NE(withNormal.declaration, first.declaration);
    GetGraphicsCaps() = savedCaps;

    // Edits refill the same buffer.
    const size_t created = Device().CountCalls(GfxDeviceCall::CreateVertexBuffer);
    for (int frame = 0; frame < 100; ++frame)
    {
        const Vector3f positions[] = {{float(frame), 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.SetVertices(positions, 3);
        MeshBuffers buffers;
        ASSERT_TRUE(mesh.GetMeshBuffers(buffers, required));
        ASSERT_EQ(buffers.streams[0].buffer, first.streams[0].buffer);
    }
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), created);
}

TEST_F(MeshTest, ASharedRenderingRecordKeepsItsBuffersWhenTheMeshUploadsAgain)
{
    Mesh& mesh = NewMesh(3);
    MeshBuffers before;
    ASSERT_TRUE(mesh.GetMeshBuffers(before, ChannelBit(kShaderChannelVertex)));
    // Holding a reference makes the record shared. The next upload may then not overwrite its
    // buffers and has to build a new record, so whoever still draws with the old one keeps seeing
    // the old positions.
    SharedMeshRenderingData* drawn = mesh.AcquireRenderingData();
    const Vector3f positions[] = {{5, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    MeshBuffers after;
    ASSERT_TRUE(mesh.GetMeshBuffers(after, ChannelBit(kShaderChannelVertex)));
    EXPECT_NE(after.streams[0].buffer, before.streams[0].buffer);
    EXPECT_EQ(drawn->streams[0].buffer, before.streams[0].buffer);
    EXPECT_EQ(BufferContents<float>(drawn->streams[0].buffer)[0], 0.0f);
    EXPECT_EQ(BufferContents<float>(after.streams[0].buffer)[0], 5.0f);
    // The mesh has already moved on to its new record, so the test holds the last reference to the
    // old one. Releasing it deletes exactly one buffer, since the mesh has one vertex stream and
    // was given no indices.
    const size_t deleted = Device().CountCalls(GfxDeviceCall::DeleteBuffer);
    drawn->Release(kMemVertexData);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteBuffer), deleted + 1);
}

TEST_F(MeshTest, AwakeConvertsWhatTheDeviceCannotReadAndFreesWhatAnUnreadableMeshNeedsNoMore)
{
    // Restores the global settings in its destructor, so they come back even when a failing ASSERT
    // leaves the test early.
    struct CapsRestorer
    {
        GraphicsCaps saved = GetGraphicsCaps();
        ~CapsRestorer() { GetGraphicsCaps() = saved; }
    } restoreCaps;
    GetGraphicsCaps().hasByteVertexFormat = false;
    GetGraphicsCaps().hasHalfVertexFormat = false;
    Mesh& mesh = NewMesh(4);
    ChannelFormats formats = DefaultChannelFormats();
    formats[kShaderChannelNormal] = {kChannelFormatByte, 4};
    formats[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    mesh.ResizeVertices(4, mesh.GetVertexData().GetChannelMask() | ChannelBit(kShaderChannelNormal) |
                               ChannelBit(kShaderChannelTexCoord0),
                        ChannelBit(kShaderChannelNormal) | ChannelBit(kShaderChannelTexCoord0), formats);
    // Confirms that the byte format really was stored. Without this check the conversion tested
    // below could pass on a mesh that held floats from the start.
    ASSERT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelNormal).format, kChannelFormatByte);
    ASSERT_TRUE(mesh.SetIndices(kQuad, 4, 0, kPrimitiveQuads, 0));
    // Both settings must be in place before AwakeFromLoad, which reads them to decide what to
    // free. Here the vertex bytes may go, while the indices are kept on request.
    mesh.SetIsReadable(false);
    mesh.SetKeepIndices(true);
    mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
    const VertexData& vertices = mesh.GetVertexData();
    EXPECT_EQ(vertices.GetChannel(kShaderChannelNormal).format, kChannelFormatFloat);
    // Converting the normal also drops its fourth component: four bytes become three floats.
    EXPECT_EQ(vertices.GetChannel(kShaderChannelNormal).dimension, 3);
    EXPECT_EQ(vertices.GetChannel(kShaderChannelTexCoord0).format, kChannelFormatFloat);
    // The vertex bytes are gone but the count and the channel layout remain, so callers can still
    // ask about the shape of the mesh.
    EXPECT_EQ(vertices.GetData(), nullptr);
    EXPECT_EQ(vertices.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetIndexBuffer().size(), 4u);
    // It still draws its upload.
    MeshBuffers buffers;
    // With the vertex bytes freed there is nothing left to upload from, so the buffers must
    // already have been filled while the mesh awoke.
    EXPECT_TRUE(mesh.GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex)));

    // A skinned unreadable mesh keeps both, its streams split by skinning.
    Mesh& skinned = NewMesh(3);
    const ColorRGBA32 colors[3] = {};
    skinned.SetColors32(colors, 3);
    const uint32_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(skinned.SetTriangles(triangle, 3, 0));
    const BoneInfluence weights[3] = {};
    ASSERT_TRUE(skinned.SetBoneWeights(weights, 3));
    // Bone weights move the positions into a stream of their own and leave the colours in the
    // second one, so skinning can rewrite positions without touching the rest.
    EXPECT_EQ(skinned.GetVertexData().GetStreamMasks(), (StreamMasks{0x01u, 0x04u, 0u, 0u}));
    skinned.SetIsReadable(false);
    skinned.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Skinning still needs the source vertices and triangles, so being unreadable does not free
    // them here. The indices stay even though this mesh did not ask to keep them.
    EXPECT_NE(skinned.GetVertexData().GetData(), nullptr);
    EXPECT_EQ(skinned.GetIndexBuffer().size(), 3u);
}

TEST_F(MeshTest, VertexEditsCheckTheirCountsWithTheirMessages)
{
    LogCapture log;
    Mesh& mesh = NewMesh(4);
    std::vector<Vector3f> many(65536);
    // The check accepts 65535 vertices and refuses 65536, whatever round figure the message gives.
    // A refused call leaves the earlier vertices in place, so the count stays at 65535.
    mesh.SetVertices(many.data(), 65535);
    EXPECT_EQ(mesh.GetVertexCount(), 65535u);
    mesh.SetVertices(many.data(), 65536);
    EXPECT_EQ(log.CountMessage("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), 1u);
    EXPECT_EQ(mesh.GetVertexCount(), 65535u);

    Mesh& small = NewMesh(4);
    // Naming vertex 3 means the mesh needs at least four vertices, which is what makes the three
    // positions below too few.
    const uint32_t triangle[] = {1, 2, 3};
    ASSERT_TRUE(small.SetTriangles(triangle, 3, 0));
    const Vector3f three[] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    small.SetVertices(three, 3);
    EXPECT_EQ(log.CountMessage("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                               "referenced by the triangles array."),
              1u);
    Vector3f kept[4];
    small.GetVertices(kept);
    // Vertex 3 still has the position that NewMesh gave it, (3, 3 % 2, 0) = (3, 1, 0), and not a 9
    // from the refused array.
    EXPECT_EQ(kept[3], Vector3f(3, 1, 0));

    const ColorRGBA32 colors[3] = {};
    const ColorRGBAf floatColors[3] = {};
    const Vector4f tangents[3] = {};
    const float uvs[6] = {};
    small.SetNormals(three, 3);
    small.SetTangents(tangents, 3);
    // Sets are numbered from 0 here but from 1 in the messages, so set 1 is reported as "uv2".
    small.SetUVs(1, uvs, 2, 3);
    small.SetColors32(colors, 3);
    small.SetColors(floatColors, 3);
    // Both colour setters report under the same name, so "colors" is expected twice and the other
    // names once.
    for (const char* name : {"normals", "tangents", "uv2", "colors"})
        EXPECT_EQ(log.CountMessage(std::string("Mesh.") + name +
                                   " is out of bounds. The supplied array needs to be the same size as the "
                                   "Mesh.vertices array."),
                  std::string(name) == "colors" ? 2u : 1u)
            << name;
    // A refused array must not leave an empty channel behind, which would change the vertex layout
    // although the call failed.
    EXPECT_FALSE(small.HasChannel(kShaderChannelNormal));
    const BoneInfluence weights[3] = {};
    EXPECT_FALSE(small.SetBoneWeights(weights, 3));
    EXPECT_EQ(log.CountMessage("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as "
                               "the Mesh.vertices array."),
              1u);
}

TEST_F(MeshTest, SettingIndicesChecksInOrderAndMovesLaterSubMeshes)
{
    LogCapture log;
    Mesh& mesh = NewMesh(6);
    const uint32_t four[] = {0, 1, 2, 3};
    const uint32_t outside[] = {0, 1, 6};
    // The indices are an untyped pointer because SetIndices reads them as 32-bit or 16-bit values
    // depending on its flags. The cases here pass no flag and so use 32-bit arrays.
    struct Case
    {
        const void* indices;
        uint32_t count, subMesh;
        int32_t topology;
        const char* message;
    };
    // The second case breaks two rules at once, sub-mesh 1 of a one-sub-mesh mesh and four indices
    // for triangles, and so pins which check runs first. In the last case index 6 is one past the
    // final vertex of six.
    const Case failures[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        // The sub-mesh check comes before the count check.
        {four, 4, 1, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {four, 4, 0, kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {outside, 3, 0, kPrimitiveTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 6"},
    };
    for (const Case& c : failures)
    {
        log.Clear();
        EXPECT_FALSE(mesh.SetIndices(c.indices, c.count, c.subMesh, c.topology, 0)) << c.message;
        EXPECT_EQ(log.CountMessage(c.message), 1u) << c.message;
        // Exactly one message shows that checking stops at the first failure instead of reporting
        // later ones too.
        EXPECT_EQ(log.GetMessages().size(), 1u) << c.message;
    }
    // The same four indices that failed as triangles are accepted as quads, since the required
    // multiple depends on the topology. They also set up the contents that the reservation below
    // must preserve.
    EXPECT_TRUE(mesh.SetIndices(four, 4, 0, kPrimitiveQuads, 0));
    // Reserving makes room without values: the indices there stay, the new ones are zero.
    EXPECT_TRUE(mesh.SetIndices(nullptr, 6, 0, kPrimitiveTriangles, Mesh::kIndicesReserveOnly));
    EXPECT_EQ(mesh.GetIndexBuffer(), (std::vector<uint16_t>{0, 1, 2, 3, 0, 0}));

    const uint32_t first[] = {0, 1, 2}, second[] = {3, 4, 5};
    mesh.SetSubMeshCount(2, false);
    ASSERT_TRUE(mesh.SetTriangles(first, 3, 0));
    ASSERT_TRUE(mesh.SetTriangles(second, 3, 1));
    // Offsets are in bytes, not indices: three 16-bit indices before it place the second sub-mesh
    // at 3 * 2 = 6.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 6u);
    const uint16_t six[] = {0, 1, 2, 2, 1, 0};
    // The flag states that the source array is 16-bit. Without it the pointer would be read as
    // 32-bit values, running past the end of this array.
    ASSERT_TRUE(mesh.SetIndices(six, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    // Growing the first sub-mesh to six indices pushes the second to 6 * 2 = 12 bytes. Its indices
    // are moved unchanged, so its vertex range, 3 vertices from 3 on, stays as it was.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(mesh.GetSubMesh(1).firstVertex, 3u);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 3u);
    EXPECT_EQ(mesh.GetIndexBuffer(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 0, 3, 4, 5}));

    // The whole-mesh flag takes the mesh's range and bounds.
    ASSERT_TRUE(mesh.SetTriangles(first, 3, 1));
    // The previous call gave this sub-mesh a range of three vertices taken from its indices. With
    // the flag the range becomes all six vertices of the mesh, though the indices are the same.
    ASSERT_TRUE(mesh.SetIndices(first, 3, 1, kPrimitiveTriangles, Mesh::kIndicesWholeMeshRange));
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 6u);
    EXPECT_EQ(mesh.GetSubMesh(1).localAABB, mesh.GetLocalAABB());
}

// The vertex range and box a sub-mesh takes from its new indices are those of the indices it
// then holds: what a recalculation from the stored indices finds.
TEST_F(MeshTest, ASubMeshTakesTheRangeAndBoundsOfTheIndicesItHolds)
{
    // Vertex i lies at (i, i * i % 5, -i), so a box built from the wrong vertices differs in x and
    // z. The y values do not rise steadily, so a box from the first and last vertex alone would
    // also be wrong.
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    std::vector<Vector3f> positions;
    for (int i = 0; i < 8; ++i)
        positions.emplace_back(float(i), float((i * i) % 5), -float(i));
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    const uint32_t someTriangles[] = {5, 2, 3}, line[] = {7, 0};
    const uint16_t repeated[] = {4, 4, 4};
    struct Case
    {
        const char* name;
        const void* indices;
        uint32_t count;
        int32_t topology;
        uint32_t flags, firstVertex, vertexCount;
    };
    // A range runs from the lowest to the highest index named, gaps included: 5, 2, 3 gives first
    // vertex 2 and count 5 - 2 + 1 = 4, and 7, 0 covers all eight. No indices give a range of 0, 0
    // and not a wrapped count.
    const Case cases[] = {
        {"triangles over part of the vertices", someTriangles, 3, kPrimitiveTriangles, 0, 2, 4},
        {"a line over both ends", line, 2, kPrimitiveLines, 0, 0, 8},
        {"16-bit, one vertex", repeated, 3, kPrimitiveTriangles, Mesh::kIndices16Bit, 4, 1},
        {"none", someTriangles, 0, kPrimitiveTriangles, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mesh.SetIndices(c.indices, c.count, 0, c.topology, c.flags)) << c.name;
        // A copy, not a reference: RecalculateBounds rewrites the sub-mesh's box, and a reference
        // would end up compared with itself.
        const SubMesh set = mesh.GetSubMesh(0);
        EXPECT_EQ(set.firstVertex, c.firstVertex) << c.name;
        EXPECT_EQ(set.vertexCount, c.vertexCount) << c.name;
        mesh.RecalculateBounds();
        EXPECT_EQ(set.localAABB, mesh.GetSubMesh(0).localAABB) << c.name;
    }
    // The last case in the table set no indices, so the sub-mesh is empty here and its box must be
    // the zero box. Reordering the table would break this check.
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, AABB::zero);
    // Bounds kept: the range follows the indices, the box stays.
    ASSERT_TRUE(mesh.SetIndices(someTriangles, 3, 0, kPrimitiveTriangles, 0));
    const AABB box = mesh.GetSubMesh(0).localAABB;
    // The line names vertices 0 and 7, outside the kept box. With this flag the caller takes on
    // the box, which need not enclose the new indices.
    ASSERT_TRUE(mesh.SetIndices(line, 2, 0, kPrimitiveLines, Mesh::kIndicesKeepBounds));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, box);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 8u);
}

TEST_F(MeshTest, TrianglesComeFromEveryTriangleTopologyAndNotFromLines)
{
    LogCapture log;
    Mesh& mesh = NewMesh(4);
    ASSERT_TRUE(mesh.SetIndices(kQuad, 4, 0, kPrimitiveQuads, 0));
    std::vector<uint32_t> triangles;
    mesh.GetTriangles(triangles);
    // A quad is split along its 0-2 diagonal, the same split that the uploaded triangle copy uses.
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    ASSERT_TRUE(mesh.SetIndices(kQuad, 4, 0, kPrimitiveLines, 0));
    // The vector still holds the quad's six indices from the call above. A failed request must
    // empty it, so a caller cannot mistake old triangles for an answer.
    mesh.GetTriangles(triangles);
    EXPECT_TRUE(triangles.empty());
    EXPECT_EQ(log.CountMessage("Failed getting triangles. Submesh topology is lines or points."), 1u);
}

TEST_F(MeshTest, GrowingGivesNewVerticesWhiteColoursAndZeroNormals)
{
    Mesh& mesh = NewMesh(3);
    const ColorRGBA32 colors[] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetColors32(colors, 3);
    mesh.SetNormals(normals, 3);
    const Vector3f five[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    // Growing from three to five vertices rebuilds the storage with all the existing channels. Old
    // vertices keep their values; the two new ones have no source for colour or normal and get the
    // defaults checked below.
    mesh.SetVertices(five, 5);
    ColorRGBA32 grown[5];
    Vector3f grownNormals[5];
    mesh.GetColors32(grown);
    mesh.GetNormals(grownNormals);
    EXPECT_EQ(grown[2], colors[2]);
    EXPECT_EQ(grown[3], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(grown[4], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(grownNormals[2], normals[2]);
    EXPECT_EQ(grownNormals[4], Vector3f(0, 0, 0));
    // The five positions span 0 to 2 in x and y, and an extent is half of that. It comes out as 1,
    // so the box was recomputed over the new vertices too.
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(1, 1, 0));
}

TEST_F(MeshTest, RecalculatedNormalsOfACubeAreItsFaceNormals)
{
    // Six faces of four vertices each, wound outwards.
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Vector3f> positions;
    std::vector<Vector3f> expected;
    std::vector<uint32_t> triangles;
    for (int32_t axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3];
            // Deriving v from the signed normal makes u x v equal n on all six faces. The opposite
            // face flips v along with n, so one corner order and one index pattern serve both
            // signs.
            const Vector3f v = Cross(n, u);
            const uint32_t base = uint32_t(positions.size());
            for (const auto& corner : {u + v, u - v, -u - v, -u + v})
            {
                positions.push_back(n + corner);
                expected.push_back(n);
            }
            // Seen from outside, the four corners run clockwise, so each triangle takes them in
            // reverse, 0 2 1 and 0 3 2, to make its face normal point outwards.
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    // 6 faces * 4 corners = 24 vertices. Faces do not share vertices, so no corner averages the
    // normals of its neighbours and each keeps the exact face normal.
    mesh->SetVertices(positions.data(), 24);
    ASSERT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));
    mesh->RecalculateNormals();
    std::vector<Vector3f> normals(24);
    mesh->GetNormals(normals.data());
    for (size_t i = 0; i < normals.size(); ++i)
    {
        EXPECT_NEAR(normals[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(normals[i].y, expected[i].y, 1e-6f) << i;
        EXPECT_NEAR(normals[i].z, expected[i].z, 1e-6f) << i;
    }
}

// Runs without the fixture because the kernel works on plain arrays and needs neither objects nor
// a device.
TEST(RecalculateNormalsKernel, TrianglesAddTheirFaceNormalsAndUnusedVerticesStayZero)
{
    // Positions four floats apart, normals interleaved with padding: the kernel follows the strides.
    struct Vertex
    {
        Vector3f position;
        float pad;
    };
    struct Normal
    {
        float before;
        Vector3f normal;
    };
    const Vertex vertices[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}, {{5, 5, 5}, 0},
                               {{2, 2, 2}, 0}, {{2, 2, 2}, 0}, {{2, 2, 2}, 0}};
    // The triangle, a degenerate one over three equal positions, and one naming a vertex past the count.
    const uint32_t triangles[] = {0, 1, 2, 4, 5, 6, 0, 1, 9};
    Normal normals[7];
    // The normals start as nonsense so the test can tell that the kernel clears all of them first,
    // including vertex 3, which no triangle names. The 7 in front of each normal must survive,
    // which shows that no write strays outside the stride.
    for (Normal& n : normals)
        n = {7.0f, {9, 9, 9}};
    // The arguments are 7 vertices and 3 triangles, with each pointer given alongside the byte
    // step to its next element.
    RecalculateNormalsKernel({&vertices[0].position, sizeof(Vertex)}, triangles, 7, 3,
                             {&normals[0].normal, sizeof(Normal)});
    // The first triangle's edges along x and y cross to (0, 0, 1). The third triangle also names
    // vertices 0 and 1, but its index 9 is past the seven vertices, so it is skipped whole and
    // adds nothing to them.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(normals[i].normal, Vector3f(0, 0, 1)) << i;
    // Vertex 3 is unused, and vertices 4 to 6 form a triangle without area. Their sum is zero and
    // must stay zero, where a plain division by its length would give NaN.
    for (int32_t i = 3; i < 7; ++i)
        EXPECT_EQ(normals[i].normal, Vector3f(0, 0, 0)) << i;
    for (const Normal& n : normals)
        EXPECT_EQ(n.before, 7.0f);
}

TEST_F(MeshTest, RecalculatingNormalsGivesAMeshWithoutThemItsNormalChannel)
{
    const Vector3f positions[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 1}};
    const uint32_t triangle[] = {0, 1, 2};
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetVertices(positions, 4);
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    ASSERT_FALSE(mesh->HasChannel(kShaderChannelNormal));
    mesh->RecalculateNormals();
    ASSERT_TRUE(mesh->HasChannel(kShaderChannelNormal));
    Vector3f normals[4];
    mesh->GetNormals(normals);
    // The edges (2, 0, 0) and (0, 2, 0) have a cross product of length 4, so a result of exactly 1
    // shows that the sum is normalised.
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[2], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[3], Vector3f(0, 0, 0));
    Vector3f back[4];
    mesh->GetVertices(back);
    // Adding the normal channel widens each vertex and moves the positions to new offsets. Vertex
    // 1 is checked because it is the first one that a wrong step between vertices would spoil.
    EXPECT_EQ(back[1], positions[1]);
}

TEST_F(MeshTest, AnAcquiredRecordStaysAsItWasAndUnsharedEditsCopyNothing)
{
    Mesh& mesh = NewMesh(3);
    // The counter covers all meshes and keeps running between tests, so only its change from this
    // point means anything.
    const uint64_t copies = SharedMeshData::GetCopyCount();
    const Vector3f moved[] = {{7, 7, 7}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(moved, 3);
    mesh.RecalculateNormals();
    EXPECT_EQ(SharedMeshData::GetCopyCount(), copies);

    // The extra reference makes the record shared, and the next edit must copy it before writing.
    // From then on the mesh works on its own copy while the snapshot still reads 7 where the mesh
    // reads 8.
    SharedMeshData* snapshot = mesh.AcquireSharedMeshData();
    const Vector3f again[] = {{8, 8, 8}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(again, 3);
    EXPECT_EQ(SharedMeshData::GetCopyCount(), copies + 1);
    float first;
    std::memcpy(&first, snapshot->vertexData.GetChannelData(kShaderChannelVertex), sizeof(first));
    EXPECT_EQ(first, 7.0f);
    Vector3f current[3];
    mesh.GetVertices(current);
    EXPECT_EQ(current[0], again[0]);
    // The acquired reference belongs to the test and has to be given back; the mesh has dropped
    // its own share of this record.
    snapshot->Release(kMemVertexData);
}

// A canvas renderer holds the geometry last set; the work mesh refilled for the next graphic
// must not copy that geometry only to clear it.
TEST_F(MeshTest, ClearingHeldGeometryCopiesNothingLeavesTheHolderItsRecordAndKeepsWhatAClearKeeps)
{
    for (const bool keepVertexLayout : {true, false})
    {
        SCOPED_TRACE(keepVertexLayout ? "keeping the layout" : "dropping the layout");
        Mesh& mesh = NewMesh(3);
        const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh.SetNormals(normals, 3);
        const uint32_t triangle[] = {0, 1, 2};
        ASSERT_TRUE(mesh.SetTriangles(triangle, 3, 0));
        mesh.SetBindPoses(&Matrix4x4f::identity, 1);
        // Makes the record shared, the state in which an ordinary edit would copy it. Clear can
        // start from an empty record instead, because nothing of the old geometry is kept.
        SharedMeshData* held = mesh.AcquireSharedMeshData();
        const uint64_t copies = SharedMeshData::GetCopyCount();

        mesh.Clear(keepVertexLayout);
        EXPECT_EQ(SharedMeshData::GetCopyCount(), copies);
        EXPECT_EQ(held->vertexData.GetVertexCount(), 3u);
        EXPECT_EQ(held->indexBuffer.size(), 3u);
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        ASSERT_EQ(mesh.GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
        EXPECT_TRUE(mesh.GetIndexBuffer().empty());
        EXPECT_EQ(mesh.HasChannel(kShaderChannelNormal), keepVertexLayout);
        // Bind poses are not geometry and survive the clear with either setting, while the normal
        // channel depends on the argument.
        EXPECT_EQ(mesh.GetBindPoses().size(), 1u);

        // Refilled, the mesh and its sub-mesh are bounded by the new positions alone, the
        // sub-mesh by those its indices name.
        const Vector3f refill[] = {{-2, 0, 0}, {2, 4, 0}, {0, 0, 6}, {9, 9, 9}};
        mesh.SetVertices(refill, 4);
        const uint32_t named[] = {0, 1, 2};
        ASSERT_TRUE(mesh.SetTriangles(named, 3, 0));
        // Over all four vertices x runs from -2 to 9 and y and z from 0 to 9, so the centre is
        // (3.5, 4.5, 4.5). The sub-mesh leaves out the vertex at (9, 9, 9): x from -2 to 2, y from
        // 0 to 4 and z from 0 to 6 give centre (0, 2, 3) and extent (2, 2, 3).
        EXPECT_EQ(mesh.GetLocalAABB().m_Center, Vector3f(3.5f, 4.5f, 4.5f));
        EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Center, Vector3f(0, 2, 3));
        EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Extent, Vector3f(2, 2, 3));
        Vector3f kept[3];
        // One position is copied, not three: the held record interleaves normals with positions,
        // so the next position does not follow directly in memory.
        std::memcpy(kept, held->vertexData.GetChannelData(kShaderChannelVertex), sizeof(Vector3f));
        EXPECT_EQ(kept[0], Vector3f(0, 0, 0)) << "the holder's record is untouched";
        held->Release(kMemVertexData);
    }
}

TEST_F(MeshTest, UsersHearOfChangesAndOfBounds)
{
    Mesh& mesh = NewMesh(3);
    MeshUserRecorder* user = CreateObject<MeshUserRecorder>(kMemBaseObject);
    mesh.AddUser(user->node);
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    EXPECT_EQ(MeshUserRecorder::s_Received, std::vector<std::string>{"OnDidModifyMesh"});
    MeshUserRecorder::s_Received.clear();
    mesh.RecalculateBounds();
    EXPECT_EQ(MeshUserRecorder::s_Received, std::vector<std::string>{"OnDidModifyMeshBounds"});
    // After unlinking, the mesh must no longer reach this recorder. The list still holds the one
    // entry from before, so its size stays at 1.
    user->node.Unlink();
    mesh.RecalculateBounds();
    EXPECT_EQ(MeshUserRecorder::s_Received.size(), 1u);

    // A mesh going away tells its users and deletes its device buffers.
    MeshUserRecorder::s_Received.clear();
    mesh.SetName("Rock");
    // The node can be added again because it was unlinked above. This time it is left linked so
    // that the destruction has a user to tell.
    mesh.AddUser(user->node);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex)));
    const size_t buffersBefore = Device().CountRegisteredBuffers(kGfxBufferVertex);
    // The recorded entry contains the mesh's name, so the message has to go out while the object
    // is still intact. The reference must not be used after this call.
    Object::DestroySingle(&mesh);
    EXPECT_EQ(MeshUserRecorder::s_Received, std::vector<std::string>{"OnDidModifyMeshDelete Rock"});
    // The dying mesh must unlink its users, or this node would keep pointing into a list that no
    // longer exists.
    EXPECT_FALSE(user->node.IsLinked());
    EXPECT_EQ(Device().CountRegisteredBuffers(kGfxBufferVertex), buffersBefore - 1);
}

TEST_F(MeshTest, CopyTransformedMovesPositionsAndKeepsDirectionsUnit)
{
    Mesh& source = NewMesh(3);
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    source.SetNormals(normals, 3);
    const uint32_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(source.SetTriangles(triangle, 3, 0));
    Mesh* copy = CreateObject<Mesh>(kMemBaseObject);
    Matrix4x4f transform = Matrix4x4f::identity;
    // The matrix is stored by columns: elements 0 and 10 scale x by 2 and z by 4, and element 12
    // moves x by 5. Vertex 1 at (1, 1, 0) therefore lands at (2 * 1 + 5, 1, 0) = (7, 1, 0).
    transform.m_Data[0] = 2.0f;
    transform.m_Data[10] = 4.0f;
    transform.m_Data[12] = 5.0f;
    copy->CopyTransformed(source, transform);
    Vector3f positions[3], copiedNormals[3];
    copy->GetVertices(positions);
    copy->GetNormals(copiedNormals);
    EXPECT_EQ(positions[1], Vector3f(7, 1, 0));
    // The scale of 4 along z would change the length of this normal, so a unit result shows that
    // directions are normalised after the transform and are not moved by the translation.
    EXPECT_EQ(copiedNormals[0], Vector3f(0, 0, 1));
    EXPECT_EQ(copy->GetIndexBuffer(), source.GetIndexBuffer());
}

TEST_F(MeshTest, AFiltersOwnMeshIsMadeOnceAndNamedAfterItsSource)
{
    Mesh& shared = NewMesh(3);
    shared.SetName("Rock");
    MeshUserRecorder* filter = CreateObject<MeshUserRecorder>(kMemBaseObject);
    // A recorder stands in for the filter here, as the owner passed in is simply a component.
    Mesh* own = InstantiateMeshForFilter(&shared, *filter);
    ASSERT_NE(own, &shared);
    EXPECT_STREQ(own->GetName(), "Rock Instance");
    EXPECT_EQ(own->GetVertexCount(), 3u);
    // Passing the filter's own mesh back must return it unchanged. Otherwise each request would
    // make another copy, with " Instance" added to the name once more.
    EXPECT_EQ(InstantiateMeshForFilter(own, *filter), own);
}

TEST_F(MeshTest, SkinsReduceToTwoAndOneBonesAndHeldRecordsKeepTheirForms)
{
    Mesh& mesh = NewMesh(2);
    const BoneInfluence weights[] = {{{0.5f, 0.25f, 0.25f, 0.0f}, {3, 7, 1, 0}}, {{0.0f, 0.0f, 1.0f, 0.0f}, {2, 4, 6, 0}}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));
    // The four-bone form is the stored skin itself, handed out without conversion. The two-bone
    // and one-bone forms are built when first asked for.
    EXPECT_EQ(mesh.GetSkinInfluences(4), mesh.GetSkin().data());
    const auto* two = static_cast<const BoneInfluence2*>(mesh.GetSkinInfluences(2));
    ASSERT_NE(two, nullptr);
    // Cutting to two bones leaves weights 0.5 and 0.25, which are divided by their sum 0.75 to add
    // up to 1 again: 2/3 and 1/3.
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 1.0f / 3.0f);
    EXPECT_EQ(two[0].index[0], 3u);
    EXPECT_EQ(two[0].index[1], 7u);
    // No weight in the first two bones gives no weight, not NaN.
    EXPECT_EQ(two[1].weight[0], 0.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    // The same pointer shows that the reduced form is kept after the first request and not
    // rebuilt.
    EXPECT_EQ(mesh.GetSkinInfluences(2), two);
    // The one-bone form has no weights at all: it is a plain array with one 32-bit bone index per
    // vertex, taken from the first slot.
    const auto* one = static_cast<const int32_t*>(mesh.GetSkinInfluences(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 3);
    // Forms exist for 1, 2 and 4 bones; another count gives null, so callers have to check the
    // result.
    EXPECT_EQ(mesh.GetSkinInfluences(3), nullptr);

    // A new skin empties the forms of the old, but a record someone holds keeps them.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    const BoneInfluence other[] = {{{1.0f, 0.0f, 0.0f, 0.0f}, {5, 0, 0, 0}}, {{1.0f, 0.0f, 0.0f, 0.0f}, {6, 0, 0, 0}}};
    // The record is held, so the mesh gets a record of its own for the new skin. The held one
    // keeps its old two-bone form, still naming bone 7, while the mesh rebuilds its one-bone form
    // from the new weights.
    ASSERT_TRUE(mesh.SetBoneWeights(other, 2));
    ASSERT_EQ(held->twoBoneSkin.size(), 2u);
    EXPECT_EQ(held->twoBoneSkin[0].index[1], 7u);
    EXPECT_EQ(static_cast<const int32_t*>(mesh.GetSkinInfluences(1))[0], 5);
    held->Release(kMemVertexData);

    Mesh& unskinned = NewMesh(2);
    EXPECT_EQ(unskinned.GetSkinInfluences(4), nullptr);
    EXPECT_EQ(unskinned.GetSkinInfluences(1), nullptr);
}

TEST_F(MeshTest, BoneBoundsHoldWhatEachBoneMovesAndBadBoneIndicesAreReportedEveryTime)
{
    Mesh& mesh = NewMesh(2);
    const Vector3f positions[] = {{1, 0, 0}, {5, 5, 5}};
    mesh.SetVertices(positions, 2);
    // Each vertex follows one bone with full weight, bone 0 for the first and bone 2 for the
    // second. The unused slots name bone 1 with weight 0, to show that being named alone does not
    // count.
    const BoneInfluence weights[] = {{{1.0f, 0.0f, 0.0f, 0.0f}, {0, 1, 1, 1}}, {{1.0f, 0.0f, 0.0f, 0.0f}, {2, 1, 1, 1}}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));
    Matrix4x4f poses[3] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    poses[0].SetPosition(Vector3f(0, 2, 0));
    mesh.SetBindPoses(poses, 3);
    const std::vector<MinMaxAABB>& bounds = mesh.GetBoneBounds();
    ASSERT_EQ(bounds.size(), 3u);
    // Boxes are in the bone's own space, after its bind pose: (1, 0, 0) moved by (0, 2, 0) gives
    // (1, 2, 0). A single vertex makes a box whose minimum equals its maximum.
    EXPECT_EQ(bounds[0].m_Min, Vector3f(1, 2, 0));
    EXPECT_EQ(bounds[0].m_Max, Vector3f(1, 2, 0));
    // Influences of weight 0 grow no box: bone 1 holds nothing.
    EXPECT_GT(bounds[1].m_Min.x, bounds[1].m_Max.x);
    EXPECT_EQ(bounds[2].m_Min, Vector3f(5, 5, 5));
    // Moving the vertices empties the boxes until they are asked for again.
    const Vector3f moved[] = {{2, 0, 0}, {5, 5, 5}};
    mesh.SetVertices(moved, 2);
    EXPECT_EQ(mesh.GetBoneBounds()[0].m_Min, Vector3f(2, 2, 0));

    const char* const kMessage = "Bone influences index is not within the number of bones.";
    // With four bind poses the valid bones are 0 to 3, so 5 is too high and -1 too low. The
    // negative case guards against a check of the upper limit alone.
    for (const int32_t badBone : {5, -1})
    {
        LogCapture log;
        Mesh& bad = NewMesh(1);
        const BoneInfluence influence[] = {{{1.0f, 0.0f, 0.0f, 0.0f}, {badBone, 0, 0, 0}}};
        ASSERT_TRUE(bad.SetBoneWeights(influence, 1));
        const Matrix4x4f four[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity,
                                    Matrix4x4f::identity};
        bad.SetBindPoses(four, 4);
        EXPECT_TRUE(bad.GetBoneBounds().empty()) << badBone;
        EXPECT_TRUE(bad.GetBoneBounds().empty()) << badBone;
        // The failed result is not remembered: each of the two requests looks again, logs again
        // and returns an empty list.
        EXPECT_EQ(log.CountMessage(kMessage), 2u) << badBone;
        EXPECT_FALSE(bad.CheckBoneIndices(4)) << badBone;
    }
}

TEST_F(MeshTest, SkinBuffersHoldTheInfluencesUntilTheNextUpload)
{
    Mesh& mesh = NewMesh(100);
    // A hundred identical influences make the sizes easy to check. Two bones take two floats and
    // two 32-bit indices, 16 bytes, hence 1600; four bones take 32 bytes, hence 3200; one bone
    // takes a single index of 4 bytes, hence 400.
    std::vector<BoneInfluence> weights(100, BoneInfluence{{0.75f, 0.25f, 0.0f, 0.0f}, {1, 2, 0, 0}});
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 100));
    // Without indices there is nothing to skin.
    EXPECT_EQ(mesh.GetSkinBuffer(2), nullptr);
    const uint32_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(triangle, 3, 0));
    VertexBuffer* buffer = mesh.GetSkinBuffer(2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->size, 1600u);
    const std::vector<BoneInfluence2> contents = BufferContents<BoneInfluence2>(buffer);
    ASSERT_EQ(contents.size(), 100u);
    EXPECT_EQ(contents[99].weight[0], 0.75f);
    EXPECT_EQ(contents[99].index[1], 2u);
    EXPECT_EQ(mesh.GetSkinBuffer(2), buffer);
    EXPECT_EQ(mesh.GetSkinBuffer(4)->size, 3200u);
    EXPECT_EQ(mesh.GetSkinBuffer(1)->size, 400u);
    EXPECT_EQ(mesh.GetSkinBuffer(3), nullptr);

    // An upload deletes them; the next request makes fresh ones.
    const size_t deleted = Device().CountCalls(GfxDeviceCall::DeleteBuffer);
    std::vector<Vector3f> positions(100, Vector3f(1, 1, 1));
    mesh.SetVertices(positions.data(), 100);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex)));
    // The three are the skin buffers for two, four and one bones requested above. This is the
    // mesh's first vertex upload, so no older vertex buffer adds to the count.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteBuffer), deleted + 3);
    // Counted after the upload, so the mesh's own new vertex buffer is left out and just the fresh
    // skin buffer shows.
    const size_t created = Device().CountCalls(GfxDeviceCall::CreateVertexBuffer);
    ASSERT_NE(mesh.GetSkinBuffer(2), nullptr);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::CreateVertexBuffer), created + 1);
}

namespace
{
// Six vertices of every interface channel, each value telling its vertex and channel apart.
struct InterfaceVertices
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;

    // Vertex 3, for instance, gets position (3, 6, -3), colour (3, 13, 23, 33) and second uv (3.5,
    // 3.25). The normals grow in length on purpose: unit normals would be alike and could hide a
    // mix-up between vertices.
    explicit InterfaceVertices(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const float f = float(i);
            positions.emplace_back(f, 2 * f, -f);
            colors.push_back(ColorRGBA32(uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)));
            uv0.emplace_back(f / 8, 1 - f / 8);
            uv1.emplace_back(f + 0.5f, f + 0.25f);
            normals.emplace_back(0.0f, 0.0f, -1.0f - f);
            tangents.emplace_back(1.0f, f, 0.0f, -1.0f);
        }
    }
};

// The arrays with their counts; a count of ~0u gives the array's own.
struct ArrayCounts
{
    // The order of these fields matters, because the tables below fill them by position:
    // positions, colours, two uv sets, normals, tangents.
    uint32_t positions = ~0u, colors = ~0u, uv0 = ~0u, uv1 = ~0u, normals = ~0u, tangents = ~0u;
};

// Points into the given vector without copying, so the vector must outlive the result. A count of
// 0 gives an empty array with no pointer, which stands for a channel that was not supplied.
// Another count is taken as it is and not checked against the vector's size.
template <class T>
Mesh::InterfaceVertexArrays::Array<T> ArrayOf(const std::vector<T>& values, uint32_t count)
{
    if (count == 0)
        return {};
    return {values.data(), count == ~0u ? uint32_t(values.size()) : count};
}

Mesh::InterfaceVertexArrays ArraysOf(const InterfaceVertices& v, const ArrayCounts& c)
{
    Mesh::InterfaceVertexArrays arrays;
    arrays.positions = ArrayOf(v.positions, c.positions);
    arrays.colors = ArrayOf(v.colors, c.colors);
    arrays.uv0 = ArrayOf(v.uv0, c.uv0);
    arrays.uv1 = ArrayOf(v.uv1, c.uv1);
    arrays.normals = ArrayOf(v.normals, c.normals);
    arrays.tangents = ArrayOf(v.tangents, c.tangents);
    return arrays;
}

// What the channel setters leave, one after another.
void SetChannelByChannel(Mesh& mesh, const Mesh::InterfaceVertexArrays& a)
{
    // Positions come first because the setters after them compare their counts with the mesh's
    // vertex count. The uv setter takes plain floats, so it gets the address of the first x, and a
    // missing array is passed as null without being dereferenced.
    mesh.SetVertices(a.positions.values, a.positions.count);
    mesh.SetColors32(a.colors.values, a.colors.count);
    mesh.SetUVs(0, a.uv0.values ? &a.uv0.values->x : nullptr, 2, a.uv0.count);
    mesh.SetUVs(1, a.uv1.values ? &a.uv1.values->x : nullptr, 2, a.uv1.count);
    mesh.SetNormals(a.normals.values, a.normals.count);
    mesh.SetTangents(a.tangents.values, a.tangents.count);
}

// Checks the count, channels and layout before the raw bytes, since comparing bytes means little
// when the layouts differ. An ASSERT here ends this helper but not the test that called it.
void ExpectSameGeometry(const Mesh& expected, const Mesh& actual)
{
    const VertexData& e = expected.GetVertexData();
    const VertexData& a = actual.GetVertexData();
    ASSERT_EQ(a.GetVertexCount(), e.GetVertexCount());
    ASSERT_EQ(a.GetChannelMask(), e.GetChannelMask());
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        EXPECT_EQ(a.GetChannel(channel).format, e.GetChannel(channel).format) << channel;
        EXPECT_EQ(a.GetChannel(channel).dimension, e.GetChannel(channel).dimension) << channel;
        EXPECT_EQ(a.GetChannel(channel).offset, e.GetChannel(channel).offset) << channel;
    }
    ASSERT_EQ(a.GetDataSize(), e.GetDataSize());
    // Empty meshes may have no data pointer, and memcmp must not be given a null one even for zero
    // bytes.
    if (e.GetDataSize())
    {
        EXPECT_EQ(std::memcmp(a.GetData(), e.GetData(), e.GetDataSize()), 0) << "the vertex bytes";
    }
    EXPECT_EQ(actual.GetLocalAABB().m_Center, expected.GetLocalAABB().m_Center);
    EXPECT_EQ(actual.GetLocalAABB().m_Extent, expected.GetLocalAABB().m_Extent);
    // Equal bytes can still mean different colours when one mesh has them marked as being in
    // device order, so the flag has to match as well.
    EXPECT_EQ(actual.GetStateFlags() & Mesh::kColorsInDeviceOrder, expected.GetStateFlags() & Mesh::kColorsInDeviceOrder);
}
} // namespace

TEST_F(MeshTest, InterfaceVerticesSetInOnePassLeaveWhatTheChannelSettersLeave)
{
    // The meshes before: how a mesh arrives at the fill.
    struct Start
    {
        const char* name;
        std::function<void(Mesh&)> make;
    };
    const InterfaceVertices earlier(9);
    // Each start leaves a different layout or size to be replaced: nothing, an emptied layout,
    // nine vertices that must shrink to six, and two that must grow. The float colours also change
    // the format of a channel that the fill overwrites.
    const Start starts[] = {
        {"new", [](Mesh&) {}},
        {"cleared, layout kept", [&](Mesh& m) { SetChannelByChannel(m, ArraysOf(earlier, {})); m.Clear(true); }},
        {"more vertices, another uv set, float colours",
         [&](Mesh& m) {
             SetChannelByChannel(m, ArraysOf(earlier, {}));
             const float uv3[18] = {1, 2, 3};
             m.SetUVs(3, uv3, 2, 9);
             const std::vector<ColorRGBAf> colours(9, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
             m.SetColors(colours.data(), 9);
         }},
        {"fewer vertices with another uv set",
         [&](Mesh& m) {
             const InterfaceVertices few(2);
             SetChannelByChannel(m, ArraysOf(few, {}));
             const float uv2[4] = {7, 7, 7, 7};
             m.SetUVs(2, uv2, 2, 2);
         }},
    };
    // The arrays given.
    struct Fill
    {
        const char* name;
        ArrayCounts counts;
        uint32_t messages;
    };
    // The last column is the number of messages expected. Four normals for six vertices are
    // refused with one message, and 70000 positions exceed the vertex limit. Channels left out
    // with a count of 0 are not reported.
    const Fill fills[] = {
        {"every channel", {}, 0},
        {"positions and colours only", {~0u, ~0u, 0, 0, 0, 0}, 0},
        {"no vertices", {0, 0, 0, 0, 0, 0}, 0},
        {"normals of another count", {~0u, ~0u, ~0u, ~0u, 4, ~0u}, 1},
        {"too many vertices", {70000, 0, 0, 0, 0, 0}, 1},
    };
    const InterfaceVertices six(6);
    std::vector<Vector3f> many(70000);
    for (const Start& start : starts)
        for (const Fill& fill : fills)
        {
            SCOPED_TRACE(std::string(start.name) + ", " + fill.name);
            Mesh::InterfaceVertexArrays arrays = ArraysOf(six, fill.counts);
            // The counts alone would pair 70000 with a vector of six positions, so the array is
            // replaced by one that really has that many.
            if (fill.counts.positions == 70000)
                arrays.positions = {many.data(), 70000};
            Mesh& byChannel = *CreateObject<Mesh>(kMemBaseObject);
            Mesh& onePass = *CreateObject<Mesh>(kMemBaseObject);
            // The same start is run on both meshes separately, so they are equal but share nothing
            // before the two ways of filling are compared.
            start.make(byChannel);
            start.make(onePass);
            // Created after the starts, so messages logged while preparing the meshes are not
            // counted.
            LogCapture log;
            SetChannelByChannel(byChannel, arrays);
            std::vector<std::string> channelMessages;
            for (const CapturedLogMessage& message : log.GetMessages())
                channelMessages.push_back(message.message);
            log.Clear();
            onePass.SetInterfaceVertices(arrays);
            std::vector<std::string> passMessages;
            for (const CapturedLogMessage& message : log.GetMessages())
                passMessages.push_back(message.message);
            EXPECT_EQ(channelMessages.size(), fill.messages);
            // Comparing the lists checks the wording and the order of the messages, not just their
            // number.
            EXPECT_EQ(passMessages, channelMessages) << "the same messages";
            ExpectSameGeometry(byChannel, onePass);
            EXPECT_TRUE(onePass.GetStateFlags() & Mesh::kVerticesDirty);
        }
}

TEST_F(MeshTest, InterfaceGeometryInOneStepLeavesWhatTheClearTheVerticesAndTheTrianglesLeave)
{
    // How a mesh arrives at the fill: the widget layer's work mesh holds the last graphic's geometry.
    struct Start
    {
        const char* name;
        std::function<void(Mesh&)> make;
    };
    const InterfaceVertices earlier(6), fewer(4);
    // The first six indices name vertices 0 to 3 and so fit a mesh of four as well; the last three
    // need all six. Starts with fewer vertices therefore pass a count of 6.
    const uint32_t earlierTriangles[] = {0, 1, 2, 2, 3, 0, 3, 4, 5};
    const Start starts[] = {
        {"new", [](Mesh&) {}},
        {"the last fill's six",
         [&](Mesh& m) { m.SetInterfaceGeometry(ArraysOf(earlier, {}), earlierTriangles, 9); }},
        {"the last fill's quad",
         [&](Mesh& m) { m.SetInterfaceGeometry(ArraysOf(fewer, {}), earlierTriangles, 6); }},
        {"positions and colours, float colours",
         [&](Mesh& m) {
             m.SetInterfaceVertices(ArraysOf(earlier, {~0u, ~0u, 0, 0, 0, 0}));
             const std::vector<ColorRGBAf> colours(6, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
             m.SetColors(colours.data(), 6);
             m.SetTriangles(earlierTriangles, 9, 0);
         }},
        {"another uv set (kept by the clear)",
         [&](Mesh& m) {
             SetChannelByChannel(m, ArraysOf(fewer, {}));
             const float uv2[8] = {7, 7, 7, 7, 7, 7, 7, 7};
             m.SetUVs(2, uv2, 2, 4);
         }},
        {"two sub-meshes",
         [&](Mesh& m) {
             SetChannelByChannel(m, ArraysOf(earlier, {}));
             m.SetSubMeshCount(2, false);
             m.SetTriangles(earlierTriangles, 6, 1);
         }},
        {"skinned",
         [&](Mesh& m) {
             m.SetInterfaceGeometry(ArraysOf(earlier, {}), earlierTriangles, 9);
             const std::vector<BoneInfluence> weights(6, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
             ASSERT_TRUE(m.SetBoneWeights(weights.data(), 6));
         }},
    };
    // Over 64 vertices, so the vertices a fill names take more than one word to mark.
    const InterfaceVertices six(6), many(130);
    std::vector<uint32_t> everyOne, allButTheLast;
    // 132 indices make 44 whole triangles and, wrapped at 130, name every vertex at least once.
    // The second list has 129 indices, 43 triangles, and leaves out vertex 129, so its sub-mesh
    // must cover one vertex less than the mesh.
    for (uint32_t i = 0; i < 132; ++i)
        everyOne.push_back(i % 130);
    for (uint32_t i = 0; i < 129; ++i)
        allButTheLast.push_back(i);
    // A null vertex source means the usual six vertices. A count below the source's size uses its
    // first entries, so counts of 4 make a quad out of the six.
    struct Fill
    {
        const char* name;
        ArrayCounts counts;
        std::vector<uint32_t> triangles;
        const InterfaceVertices* vertices = nullptr;
    };
    // The quad that names 1, 2 and 3 must get a sub-mesh range of 3 vertices from 1 on, while the
    // mesh's box covers all four. Two fills carry refused triangles, index 4 of four vertices and
    // a count of 2, and both routes must then log and leave the same.
    const Fill fills[] = {
        {"a quad of every channel", {4, 4, 4, 4, 4, 4}, {0, 1, 2, 2, 3, 0}},
        {"six of every channel", {}, {0, 1, 2, 2, 3, 0, 3, 4, 5}},
        {"a quad referencing part of its vertices", {4, 4, 4, 4, 4, 4}, {1, 2, 3}},
        {"positions and colours only", {~0u, ~0u, 0, 0, 0, 0}, {5, 4, 3}},
        {"nothing", {0, 0, 0, 0, 0, 0}, {}},
        {"normals of another count", {~0u, ~0u, ~0u, ~0u, 4, ~0u}, {0, 1, 2}},
        {"an index past the vertices", {4, 4, 4, 4, 4, 4}, {0, 1, 4}},
        {"not whole triangles", {4, 4, 4, 4, 4, 4}, {0, 1}},
        {"130 of every channel, each named", {}, everyOne, &many},
        {"130 of every channel, the last not named", {}, allButTheLast, &many},
    };
    for (const bool held : {false, true})
        for (const Start& start : starts)
            for (const Fill& fill : fills)
            {
                SCOPED_TRACE(std::string(start.name) + ", " + fill.name + (held ? ", its data held" : ""));
                const Mesh::InterfaceVertexArrays arrays = ArraysOf(fill.vertices ? *fill.vertices : six, fill.counts);
                Mesh& stepByStep = *CreateObject<Mesh>(kMemBaseObject);
                Mesh& oneStep = *CreateObject<Mesh>(kMemBaseObject);
                start.make(stepByStep);
                start.make(oneStep);
                // Taken on the one-step mesh alone, as that is the route which might refill its
                // record in place. A held record must not be touched, and the result must be the
                // same as without a holder.
                SharedMeshData* holder = held ? oneStep.AcquireSharedMeshData() : nullptr;
                LogCapture log;
                // The reference route: clear but keep the layout, then set the vertices, then the
                // triangles. The one-step call has to match this order in its messages too.
                stepByStep.Clear(true);
                stepByStep.SetInterfaceVertices(arrays);
                stepByStep.SetTriangles(fill.triangles.data(), uint32_t(fill.triangles.size()), 0);
                std::vector<std::string> stepMessages;
                for (const CapturedLogMessage& message : log.GetMessages())
                    stepMessages.push_back(message.message);
                log.Clear();
                oneStep.SetInterfaceGeometry(arrays, fill.triangles.data(), uint32_t(fill.triangles.size()));
                std::vector<std::string> oneStepMessages;
                for (const CapturedLogMessage& message : log.GetMessages())
                    oneStepMessages.push_back(message.message);
                EXPECT_EQ(oneStepMessages, stepMessages) << "the same messages";
                ExpectSameGeometry(stepByStep, oneStep);
                EXPECT_EQ(oneStep.GetIndexBuffer(), stepByStep.GetIndexBuffer());
                EXPECT_EQ(oneStep.GetSkin().size(), stepByStep.GetSkin().size());
                // Starts with two sub-meshes must also end with one, since the clear drops the
                // second.
                ASSERT_EQ(oneStep.GetSubMeshCount(), 1u);
                const SubMesh& expected = stepByStep.GetSubMesh(0);
                const SubMesh& actual = oneStep.GetSubMesh(0);
                EXPECT_EQ(actual.indexCount, expected.indexCount);
                EXPECT_EQ(actual.firstVertex, expected.firstVertex);
                EXPECT_EQ(actual.vertexCount, expected.vertexCount);
                EXPECT_EQ(actual.localAABB.m_Center, expected.localAABB.m_Center);
                EXPECT_EQ(actual.localAABB.m_Extent, expected.localAABB.m_Extent);
                EXPECT_EQ(oneStep.GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty),
                          Mesh::kVerticesDirty | Mesh::kIndicesDirty);
                if (holder)
                {
                    // Acquiring again is how the test sees which record the mesh uses now. Each
                    // acquire adds a reference, so both records have to be released.
                    SharedMeshData* own = oneStep.AcquireSharedMeshData();
                    EXPECT_NE(own, holder) << "the held record is not the one refilled";
                    own->Release(kMemVertexData);
                    holder->Release(kMemVertexData);
                }
            }
}

TEST_F(MeshTest, InterfaceGeometryReachesUsersAsItsVerticesAndThenItsTrianglesWould)
{
    // The first fill lays the vertices out; the second refills that layout.
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    MeshUserRecorder* user = CreateObject<MeshUserRecorder>(kMemBaseObject);
    mesh.AddUser(user->node);
    const InterfaceVertices four(4);
    const uint32_t triangles[] = {0, 1, 2, 2, 3, 0};
    for (const char* fill : {"first", "refill"})
    {
        SCOPED_TRACE(fill);
        MeshUserRecorder::s_Received.clear();
        mesh.SetInterfaceGeometry(ArraysOf(four, {}), triangles, 6);
        // The vertices send their modify message before the bounds message and the triangles send
        // theirs the other way round, which gives four entries. Users must see the same sequence
        // whether the layout is new or reused.
        EXPECT_EQ(MeshUserRecorder::s_Received, (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds",
                                                                          "OnDidModifyMeshBounds", "OnDidModifyMesh"}));
    }
    // Taken off the list before teardown, so the mesh's destruction finds no recorder to tell or
    // unlink.
    user->node.Unlink();
}

TEST_F(MeshTest, InterfaceVerticesReachUsersOnceAndLeaveAHeldRecordAsItWas)
{
    Mesh& mesh = NewMesh(3);
    MeshUserRecorder* user = CreateObject<MeshUserRecorder>(kMemBaseObject);
    mesh.AddUser(user->node);
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    const InterfaceVertices four(4);
    mesh.SetInterfaceVertices(ArraysOf(four, {}));
    // One pair of messages stands for all six channels; setting them one by one would notify users
    // again for later channels.
    EXPECT_EQ(MeshUserRecorder::s_Received, (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));
    user->node.Unlink();
    EXPECT_EQ(held->vertexData.GetVertexCount(), 3u) << "the holder's record is not edited";
    // The fill gave the mesh five more channels and a fourth vertex, yet the held record still has
    // three vertices with positions alone.
    EXPECT_EQ(held->vertexData.GetChannelMask(), ChannelBit(kShaderChannelVertex));
    held->Release(kMemVertexData);
    Vector2f uv1[4];
    // The values are written as consecutive floats, two per vertex, into the array of pairs.
    // Vertex 3 should read 3 + 0.5 and 3 + 0.25.
    mesh.GetUVs(1, &uv1[0].x, 2);
    EXPECT_EQ(uv1[3], Vector2f(3.5f, 3.25f));
    ColorRGBA32 colors[4];
    mesh.GetColors32(colors);
    EXPECT_EQ(colors[2], ColorRGBA32(2, 12, 22, 32));
}
