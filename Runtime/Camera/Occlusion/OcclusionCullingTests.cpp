// Occlusion culling with the visibility runtime: three rooms joined by doors, the camera's cull
// through the portal query, portal states from the portal components, the split query and its
// merge, and the scene settings' stored block.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Content/OcclusionDataWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Occlusion/OcclusionArea.h"
#include "Runtime/Camera/Occlusion/OcclusionCullingModule.h"
#include "Runtime/Camera/Occlusion/OcclusionPortal.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/Occlusion/OcclusionTestSupport.h"
#include "Runtime/Camera/Occlusion/SceneSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Compared with the captured log through CountMessage, so the text must stay the same as the one
// the load path logs.
constexpr const char* kRejectedDataWarning =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// A scene renderer with a unit box around its transform.
class RoomRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(RoomRenderer, Renderer, 265, false)
public:
    RoomRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, 3) {}
    void Render(int32_t, const ChannelAssignments&) override {}
    // The second vector is a half-size, so the box is 2 units a side. Placed at the centre of room
    // 0 it covers z 4 to 6, the same box ThreeRoomData stores for that room's static object.
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB{Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f)}; }

protected:
    ~RoomRenderer() override = default;
};

// A scene settings layout that has the reference tables but no stored block.
class SceneSettingsTablesOnly : public LevelGameManager
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(SceneSettingsTablesOnly, LevelGameManager, 266, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SceneSettingsTablesOnly(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Plain reference tables, left empty by the test, so the stored form is just two zero counts.
    std::vector<PPtr<Renderer>> objects;
    std::vector<PPtr<OcclusionPortal>> portals;

protected:
    ~SceneSettingsTablesOnly() override = default;
};

template <class TransferFunction>
void SceneSettingsTablesOnly::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A checked read pairs fields by name, so these two names have to be the ones SceneSettings
    // uses for its own tables.
    transfer.Transfer(objects, "m_PVSObjectsArray");
    transfer.Transfer(portals, "m_PVSPortalsArray");
}
KV_IMPLEMENT_OBJECT_TRANSFER(SceneSettingsTablesOnly)

void RegisterOcclusionCullingTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterOcclusionClasses(registry);
    // CreateGameObject looks components up by class name, so NewRenderer depends on this
    // registration.
    RegisterClassCallbacksOf<RoomRenderer>(registry);
    RegisterClassCallbacksOf<SceneSettingsTablesOnly>(registry);
}

// Room r spans z from 10 r to 10 r + 10 (the way an unrotated camera looks), x and y from -5 to 5.
AABB RoomBox(int room)
{
    // Room 1, for example, is centred at z 15 with half-size 5 and covers 10 to 20, so
    // neighbouring rooms share a face and leave no gap between cells.
    return AABB{Vector3f(0.0f, 0.0f, 10.0f * float(room) + 5.0f), Vector3f(5.0f, 5.0f, 5.0f)};
}
Vector3f RoomCentre(int room)
{
    return Vector3f(0.0f, 0.0f, 10.0f * float(room) + 5.0f);
}
// The door between rooms r and r + 1.
AABB DoorBox(int room)
{
    // The last vector is again a half-size: door 0 is centred at z 10 and covers 9.5 to 10.5, so
    // it straddles the face that rooms 0 and 1 share. It is 2 wide and 4 high, smaller than the 10
    // by 10 face.
    return AABB{Vector3f(0.0f, 0.0f, 10.0f * float(room + 1)), Vector3f(1.0f, 2.0f, 0.5f)};
}

// Rooms A, B, C with one renderer each (user IDs 0-2) and doors A-B and B-C (user IDs 3 and 4).
std::vector<uint8_t> ThreeRoomData()
{
    // Cells are added first because objects and portals name them by index, in the order they were
    // added.
    OcclusionDataWriter writer;
    for (int room = 0; room < 3; ++room)
        writer.AddCell(RoomBox(room));
    for (int room = 0; room < 3; ++room)
        writer.AddStaticObject(room, room, AABB{RoomCentre(room), Vector3f(1.0f, 1.0f, 1.0f)});
    // Portal user IDs continue after those of the objects. With three objects, ID 3 means entry 0
    // of the portal table and ID 4 means entry 1, which is why SetUpRooms must list the doors in
    // the order A-B, B-C.
    writer.AddPortal(3, 0, 1, DoorBox(0));
    writer.AddPortal(4, 1, 2, DoorBox(1));
    return writer.Write();
}

class OcclusionCullingTest : public ::testing::Test
{
protected:
    OcclusionCullingTest()
    {
        CreateRendererScene();
        InitializeOcclusionCullingModule();
        GetCameraManager().SetDisplaySize(Vector2f(64.0f, 64.0f));
        // The settings go into their manager slot by hand, and the object needs its class
        // registered. m_Environment has done that already, as members are built before this body
        // runs.
        m_Settings = CreateObject<SceneSettings>(kMemBaseObject);
        SetManagerAt(kSceneSettingsSlot, m_Settings);
    }
    ~OcclusionCullingTest() override
    {
        // Objects go first, while the scene and the module they work with still exist. The steps
        // after it then undo the constructor.
        DestroyAllLiveObjects();
        // The settings object was destroyed with the others, so the slot must not keep its
        // address.
        SetManagerAt(kSceneSettingsSlot, nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        CleanupOcclusionCullingModule();
        DestroyRendererScene();
    }

    RoomRenderer& NewRenderer(const char* name, const Vector3f& position)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "RoomRenderer"});
        object.QueryTransform()->SetPosition(position);
        return *object.QueryComponent<RoomRenderer>();
    }
    // Sets the flag only. The portal has no index until the settings map it, so nothing reaches
    // the scene's portal states here.
    OcclusionPortal& NewPortal(const char* name, bool open)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "OcclusionPortal"});
        OcclusionPortal& portal = *object.QueryComponent<OcclusionPortal>();
        portal.SetOpen(open);
        return portal;
    }
    // The three rooms loaded through the settings' stored form, door B-C closed.
    void SetUpRooms()
    {
        // The position in m_Renderers is the room number, which VisibleRooms relies on when it
        // turns a renderer back into a room.
        for (int room = 0; room < 3; ++room)
            m_Renderers.push_back(&NewRenderer("Room", RoomCentre(room)));
        m_Doors = {&NewPortal("DoorAB", true), &NewPortal("DoorBC", false)};
        // Puts the new renderers into the scene before occlusion data that refers to them is
        // applied.
        Renderer::ProcessPendingRegistrations(false);
        // Must come before the tables are filled: the stored form carries two empty tables, and
        // reading it would wipe entries added earlier.
        LoadIntoSettings(ThreeRoomData());
        // The entry position is the object's user ID, so renderer k has to land at entry k.
        for (RoomRenderer* renderer : m_Renderers)
            m_Settings->GetPVSObjects().push_back(renderer->GetInstanceID());
        for (OcclusionPortal* door : m_Doors)
            m_Settings->GetPVSPortals().push_back(door->GetInstanceID());
        // Mapping reads both the block and the tables, so this waits until they are complete. The
        // scene then takes the data over in ApplyPendingOcclusion, and a test that skips that call
        // would still see the old state.
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        GetRendererScene().ApplyPendingOcclusion();
    }
    // The block as a stored m_PVSData with empty tables, read into the settings.
    void LoadIntoSettings(const std::vector<uint8_t>& block)
    {
        // Builds a little-endian 4-byte length, the block, zero padding to a multiple of 4, and
        // two zero table counts. A 5-byte block gives 4 + 5 = 9 bytes, padded to 12, then 20 in
        // total. An empty block gives 12 zero bytes.
        std::vector<uint8_t> stored;
        for (int shift = 0; shift < 32; shift += 8)
            stored.push_back(uint8_t(block.size() >> shift));
        stored.insert(stored.end(), block.begin(), block.end());
        while (stored.size() % 4 != 0)
            stored.push_back(0);
        stored.insert(stored.end(), 8, 0);
        ReadObjectBytes<ReadTransfer>(*m_Settings, stored);
    }
    Camera& NewCamera(const Vector3f& position)
    {
        Camera& camera = *CreateGameObject("Eye", {"Transform", "Camera"}).QueryComponent<Camera>();
        camera.GetGameObject().QueryTransform()->SetPosition(position);
        return camera;
    }
    // The culling parameters of a camera in the middle room, with the scene's data and portal states.
    SceneCullingParameters MiddleRoomParameters()
    {
        // The camera stands at z 1, inside the box of room 0 (z 0 to 10), so a query starts there
        // and reaches room 1 through the open door. Data and portal states are filled in by hand
        // because these tests call the module directly and not through Camera::Cull.
        SceneCullingParameters parameters;
        NewCamera(Vector3f(0.0f, 0.0f, 1.0f)).CalculateCullingParameters(parameters);
        parameters.occlusionData = GetRendererScene().GetOcclusionData();
        parameters.portalStates = GetRendererScene().GetPortalStates();
        return parameters;
    }
    // The rooms whose renderers the camera's cull finds visible.
    std::set<int> VisibleRooms(Camera& camera)
    {
        // Visible indices are relative to their own list: list 0 indexes the scene's static nodes
        // and list 1 its dynamic nodes. Both have to be read, as a renderer may sit in either.
        // Renderers that are not in m_Renderers are ignored.
        CullResults results;
        camera.Cull(results);
        // Kept in a member because the results end with this call, and the tests check it
        // afterwards to tell an occlusion cull from a plain frustum cull.
        m_LastOcclusionEnabled = results.occlusion.enabled;
        std::set<int> rooms;
        for (int32_t list = 0; list < 2; ++list)
            for (int32_t k = 0; k < results.visibleLists[list].count; ++k)
            {
                const int32_t index = results.visibleLists[list].indices[k];
                const SceneNode* nodes = list == 0 ? GetRendererScene().GetNodes() : GetRendererScene().GetDynamicNodes();
                const auto found = std::find(m_Renderers.begin(), m_Renderers.end(), nodes[index].renderer);
                if (found != m_Renderers.end())
                    rooms.insert(int(found - m_Renderers.begin()));
            }
        return rooms;
    }

    // Declared before the other members and built before the constructor body, so the classes are
    // registered when the first object is created. It is destroyed after the destructor body, so
    // it outlasts DestroyAllLiveObjects.
    ObjectModelEnvironment m_Environment{&RegisterOcclusionCullingTestClasses};
    SceneSettings* m_Settings = nullptr;
    // These pointers do not own anything; the objects are destroyed through DestroyAllLiveObjects.
    std::vector<RoomRenderer*> m_Renderers;
    std::vector<OcclusionPortal*> m_Doors;
    bool m_LastOcclusionEnabled = false;
};

TEST_F(OcclusionCullingTest, AClosedDoorHidesTheRoomBehindItAndPortalComponentsDriveTheDoors)
{
    SetUpRooms();
    ASSERT_NE(GetRendererScene().GetOcclusionData(), nullptr);
    EXPECT_EQ(GetRendererScene().GetStaticCount(), 3);
    // Indices come from the table mapping: user ID 3 less three objects is 0, and 4 less three is
    // 1.
    EXPECT_EQ(m_Doors[0]->GetPortalIndex(), 0);
    EXPECT_EQ(m_Doors[1]->GetPortalIndex(), 1);
    Camera& camera = NewCamera(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(VisibleRooms(camera), (std::set<int>{0, 1})) << "room C is in the frustum but behind the closed door";
    EXPECT_TRUE(m_LastOcclusionEnabled);

    // Closing door A-B takes effect when the portal loads again.
    m_Doors[0]->SetOpen(false);
    // Still both rooms, because SetOpen changes only the component's flag and leaves the scene's
    // portal state as it was.
    EXPECT_EQ(VisibleRooms(camera), (std::set<int>{0, 1}));
    m_Doors[0]->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Room B is now cut off, and room C with it, since the only way to C leads through B.
    EXPECT_EQ(VisibleRooms(camera), (std::set<int>{0}));
    // A portal whose game object is deactivated opens, whatever its flag.
    m_Doors[0]->GetGameObject().Deactivate(kNormalDeactivate);
    // IsOpen takes the game object's active state into account, while the stored flag is still
    // false. Room C stays hidden below because door B-C has not changed.
    EXPECT_TRUE(m_Doors[0]->IsOpen());
    EXPECT_EQ(VisibleRooms(camera), (std::set<int>{0, 1}));
}

TEST_F(OcclusionCullingTest, ACameraOutsideEveryCellCullsByFrustumOnly)
{
    SetUpRooms();
    // The rooms cover z 0 to 30, so at z -20 the camera has no cell from which a walk through the
    // portals could start. Room C therefore shows up despite its closed door.
    Camera& camera = NewCamera(Vector3f(0.0f, 0.0f, -20.0f));
    EXPECT_EQ(VisibleRooms(camera), (std::set<int>{0, 1, 2}));
    EXPECT_FALSE(m_LastOcclusionEnabled);
}

TEST_F(OcclusionCullingTest, OneAndSixQueryJobsFindTheSameObjectsOnceEach)
{
    SetUpRooms();
    IOcclusionCulling& module = *GetIOcclusionCulling();
    const OcclusionData* data = GetRendererScene().GetOcclusionData();
    SceneCullingParameters parameters = MiddleRoomParameters();

    // Runs the query split into the given number of jobs, merges the parts and returns the visible
    // object indices in merged order.
    auto visibleObjects = [&](int32_t jobs) {
        std::vector<int32_t> buffer(size_t(module.GetStaticObjectCount(data)));
        IndexList visible{buffer.data(), 0, int32_t(buffer.size())};
        OcclusionRecord record{&visible, true, nullptr};
        std::vector<Visibility*> results;
        for (int32_t job = 0; job < jobs; ++job)
        {
            // Job 0 writes into the caller's buffer, which is also the one behind the visible
            // list, so the merged result ends up there. The other jobs pass null and get a buffer
            // of their own.
            results.push_back(module.CreateVisibility(data, job == 0 ? buffer.data() : nullptr, kMemTempJobAlloc));
            EXPECT_FALSE(module.QueryPortalVisibility(results.back(), parameters, 0, job, jobs));
        }
        module.CombineVisibility(record, data, results.data(), jobs);
        // Only the buffers of jobs other than 0 are freed, since job 0 used the vector's memory.
        // The label must be the one given to CreateVisibility.
        for (int32_t job = 0; job < jobs; ++job)
            module.DestroyVisibility(results[size_t(job)], job != 0, kMemTempJobAlloc);
        // Reading the buffer is still valid here because destroying job 0's visibility left it
        // alone.
        return std::vector<int32_t>(buffer.begin(), buffer.begin() + visible.count);
    };
    const std::vector<int32_t> single = visibleObjects(1);
    // Compared as a vector and not as a set, so an object reported by two jobs, or a different
    // order after the merge, would fail the test.
    EXPECT_EQ(single, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(visibleObjects(6), single);
}

TEST_F(OcclusionCullingTest, SettingAPortalStateAtThePortalCountIsRefused)
{
    SetUpRooms();
    LogCapture log;
    // Two portals have the indices 0 and 1, so 2 is the first index out of range.
    GetRendererScene().SetPortalState(2, true);
    EXPECT_EQ(log.CountMessage("Invalid portal index"), 1u);
}

TEST_F(OcclusionCullingTest, PortalsWithoutALiveMatchingComponentStayOpen)
{
    for (int room = 0; room < 3; ++room)
        m_Renderers.push_back(&NewRenderer("Room", RoomCentre(room)));
    Renderer::ProcessPendingRegistrations(false);
    OcclusionDataWriter writer;
    for (int room = 0; room < 3; ++room)
        writer.AddCell(RoomBox(room));
    // Portal user IDs: 0 below the object count (1), 9 past the table, then a destroyed portal and
    // a renderer in the table; every door closed if it were mapped.
    writer.AddStaticObject(0, 0, AABB{RoomCentre(0), Vector3f(1.0f, 1.0f, 1.0f)});
    // The table entry is the user ID less the object count of 1. ID 9 asks for entry 8 of a
    // two-entry table, ID 1 reaches entry 0 with the destroyed portal, and ID 2 reaches entry 1
    // with the renderer.
    writer.AddPortal(0, 0, 1, DoorBox(0));
    writer.AddPortal(9, 1, 2, DoorBox(1));
    writer.AddPortal(1, 0, 1, DoorBox(0));
    writer.AddPortal(2, 1, 2, DoorBox(1));
    LoadIntoSettings(writer.Write());
    OcclusionPortal& gone = NewPortal("Gone", false);
    // The ID has to be taken now, because the reference is no longer valid once the hierarchy is
    // destroyed.
    const int32_t goneID = gone.GetInstanceID();
    DestroyGameObjectHierarchy(gone.GetGameObject());
    // Filled after LoadIntoSettings, which leaves both tables empty.
    m_Settings->GetPVSObjects() = dynamic_array<int32_t>{m_Renderers[0]->GetInstanceID()};
    m_Settings->GetPVSPortals() = dynamic_array<int32_t>{goneID, m_Renderers[1]->GetInstanceID()};
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    GetRendererScene().ApplyPendingOcclusion();
    const auto* words = reinterpret_cast<const uint32_t*>(GetRendererScene().GetPortalStates());
    ASSERT_NE(words, nullptr);
    // Portal states hold one bit per portal, set when open. Four portals use the lowest four bits,
    // so 0xF means that none of them was closed.
    EXPECT_EQ(words[0] & 0xFu, 0xFu);
}

TEST_F(OcclusionCullingTest, DataWithoutPortalsGivesNoStatesAndPortalChangesDoNothing)
{
    OcclusionDataWriter writer;
    writer.AddCell(RoomBox(0));
    LoadIntoSettings(writer.Write());
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    GetRendererScene().ApplyPendingOcclusion();
    EXPECT_NE(GetRendererScene().GetOcclusionData(), nullptr);
    EXPECT_EQ(GetRendererScene().GetPortalStates(), nullptr);
    LogCapture log;
    // Index 0 is already at the portal count here, yet without portal states the call is dropped
    // silently and does not log an invalid index.
    GetRendererScene().SetPortalState(0, false);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST_F(OcclusionCullingTest, TheStoredBlockLoadsRefusesBadBlocksAndWritesWhatWasLoaded)
{
    // Empty: nothing loads and nothing is written.
    LoadIntoSettings({});
    EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);
    // Three 4-byte zero counts: the block and the two tables.
    EXPECT_EQ(WriteObjectBytes(*m_Settings), std::vector<uint8_t>(12, 0));

    const std::vector<uint8_t> good = ThreeRoomData();
    LoadIntoSettings(good);
    ASSERT_NE(m_Settings->GetOcclusionData(), nullptr);
    const std::vector<uint8_t> written = WriteObjectBytes(*m_Settings);
    // Guards the iterator arithmetic below, which skips the 4-byte length and then reads as many
    // bytes as the block has.
    ASSERT_GE(written.size(), 4 + good.size());
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 4, written.begin() + 4 + long(good.size())), good);

    // Pins the alignment after the byte array, which is the padding LoadIntoSettings has to
    // imitate.
    EXPECT_NE(TreeOf(*m_Settings).Root().FindChildByPath("m_PVSData.Array").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    // A stored block that is present but empty unloads what was loaded.
    LoadIntoSettings({});
    EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> truncated = good;
    // LoadIntoSettings writes the shortened length in front, so the stored form itself is
    // consistent and the refusal has to come from checking the block's contents.
    truncated.resize(truncated.size() - 3);
    cases.push_back({"truncated", truncated});
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    cases.push_back({"wrong magic", wrongMagic});
    std::vector<uint8_t> oversized = good;
    // Raises a count inside the block far beyond what its bytes can hold, while the block's length
    // stays correct.
    oversized[12] = 0xFF;
    oversized[13] = 0xFF;
    oversized[14] = 0xFF;
    cases.push_back({"oversized count", oversized});
    for (const Case& c : cases)
    {
        // A new capture for each case, so the expected single warning belongs to this load alone.
        LogCapture log;
        LoadIntoSettings(c.block);
        EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr) << c.name;
        EXPECT_EQ(log.CountMessage(kRejectedDataWarning), 1u) << c.name;
    }
}

TEST_F(OcclusionCullingTest, ACheckedReadWithoutTheBlockKeepsTheLoadedData)
{
    LoadIntoSettings(ThreeRoomData());
    const OcclusionData* loaded = m_Settings->GetOcclusionData();
    ASSERT_NE(loaded, nullptr);
    // Stored by a manager without the block field: the two tables only.
    SceneSettingsTablesOnly& stored = *CreateObject<SceneSettingsTablesOnly>(kMemBaseObject);
    const TypeTree tree = TreeOf(stored);
    // The type tree describes the bytes as written, so the read can tell that the block field is
    // absent. An absent field leaves the loaded data alone, whereas a present but empty one
    // unloads it.
    ReadObjectBytes<CheckedReadTransfer>(*m_Settings, WriteObjectBytes(stored), 0, nullptr, &tree);
    // Compares the pointer, so unloading and loading equal data again would not pass.
    EXPECT_EQ(m_Settings->GetOcclusionData(), loaded);
}

TEST_F(OcclusionCullingTest, NewAreasAndPortalsHaveTheirDefaultsAndAnUnmappedPortalCallsNoScene)
{
    OcclusionArea& area = *CreateGameObject("Area", {"Transform", "OcclusionArea"}).QueryComponent<OcclusionArea>();
    // Moves each value away from its default so that Reset has something to restore.
    area.SetSize(Vector3f(3.0f, 3.0f, 3.0f));
    area.SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    area.SetViewVolume(false);
    area.Reset();
    EXPECT_EQ(area.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(area.GetCenter(), Vector3f::zero);
    EXPECT_TRUE(area.IsViewVolume());

    CleanupOcclusionCullingModule();
    OcclusionDouble recorder;
    // The recorder lives on this function's stack, so it has to be taken out again before the test
    // returns.
    SetIOcclusionCulling(&recorder);
    OcclusionPortal& portal = NewPortal("Door", true);
    EXPECT_TRUE(portal.GetOpen());
    EXPECT_EQ(portal.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    // An index of -1 marks a portal that no occlusion data has mapped; loading or deactivating it
    // must then make no call.
    EXPECT_EQ(portal.GetPortalIndex(), -1);
    portal.AwakeFromLoad(kDefaultAwakeFromLoad);
    portal.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_TRUE(recorder.portalCalls.empty());
    // Mapped, a closed portal on an active object closes its bit when loaded.
    portal.GetGameObject().Activate();
    portal.SetPortalIndex(3);
    portal.SetOpen(false);
    portal.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Exactly one call: SetPortalIndex and SetOpen only store their values, and AwakeFromLoad
    // passes the state on.
    ASSERT_EQ(recorder.portalCalls.size(), 1u);
    EXPECT_EQ(recorder.portalCalls[0].index, 3u);
    EXPECT_FALSE(recorder.portalCalls[0].open);
    SetIOcclusionCulling(nullptr);
    // Puts the real module back, so that the fixture's destructor finds it installed when it
    // cleans up.
    InitializeOcclusionCullingModule();
}

TEST_F(OcclusionCullingTest, AreaAndPortalStoredFormsKeepTheirFieldOrder)
{
    OcclusionPortal& portal = NewPortal("Door", false);
    // Three different components, also different from the size, so swapped axes or a swapped
    // centre and size would show in the copy.
    portal.SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    const std::vector<uint8_t> bytes = WriteObjectBytes(portal);
    // After the game object reference (12 bytes): the open flag, padding, then centre and size.
    ASSERT_EQ(bytes.size(), 12u + 4u + 24u);
    EXPECT_EQ(bytes[12], 0);
    OcclusionPortal& copy = *CreateObject<OcclusionPortal>(kMemBaseObject);
    ReadObjectBytes<ReadTransfer>(copy, bytes);
    EXPECT_FALSE(copy.GetOpen());
    EXPECT_EQ(copy.GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));

    OcclusionArea& area = *CreateObject<OcclusionArea>(kMemBaseObject);
    area.SetSize(Vector3f(4.0f, 5.0f, 6.0f));
    const std::vector<uint8_t> areaBytes = WriteObjectBytes(area);
    // 12 bytes of game object reference, 24 for two vectors of three floats, and 4 for the view
    // volume flag with its padding.
    EXPECT_EQ(areaBytes.size(), 12u + 24u + 4u);
    OcclusionArea& areaCopy = *CreateObject<OcclusionArea>(kMemBaseObject);
    ReadObjectBytes<ReadTransfer>(areaCopy, areaBytes);
    EXPECT_EQ(areaCopy.GetSize(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(TreeOf(area).Root().FindChildByPath("m_Size").GetNode().m_MetaFlag & 0x200000u, 0x200000u);
}
} // namespace

namespace
{
TEST_F(OcclusionCullingTest, SpheresLightsAndCastersFollowTheVisibleCells)
{
    SetUpRooms();
    IOcclusionCulling& module = *GetIOcclusionCulling();
    const OcclusionData* data = GetRendererScene().GetOcclusionData();
    SceneCullingParameters parameters = MiddleRoomParameters();
    std::vector<int32_t> buffer(3);
    IndexList visible{buffer.data(), 0, 3};
    // The visibility writes into this test's vector, so it is destroyed at the end without freeing
    // the object buffer. Occlusion starts disabled for the first light pass.
    OcclusionRecord record{&visible, false, module.CreateVisibility(data, buffer.data(), kMemTempJobAlloc)};
    // Kept as a pointer, so switching record.enabled later is seen by the light culling without
    // rebuilding the context.
    parameters.occlusionRecord = &record;
    ASSERT_FALSE(module.QueryPortalVisibility(record.visibility, parameters, 0, 0, 1));
    module.CombineVisibility(record, data, &record.visibility, 1);
    EXPECT_EQ(visible.count, 2) << "one visibility: its count alone";

    // Spheres in A, B and C; a hidden sphere keeps its flag unless asked to clear it.
    const float spheres[] = {0, 0, 5, 1, 0, 0, 15, 1, 0, 0, 25, 1};
    const OcclusionBuffer* occlusion = module.GetOcclusionBuffer(record.visibility);
    // The third flag starts with the mask bit 0x80 and an unrelated bit 0x01. Clearing hidden
    // spheres must drop only the mask bit, which gives 0x81 & ~0x80 = 0x01.
    uint8_t flags[3] = {0, 0, 0x81};
    module.FlagVisibleSpheres(spheres, occlusion, 0, 3, flags, 0x80, false);
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 3), (std::vector<uint8_t>{0x80, 0x80, 0x81}));
    module.FlagVisibleSpheres(spheres, occlusion, 0, 3, flags, 0x80, true);
    EXPECT_EQ(flags[2], 0x01);

    // Lights: untouched while occlusion is off; then the hidden one goes, flagged survivors lead.
    std::vector<int32_t> lights = {2, 1, 0};
    const int32_t lightFlags[] = {0, 1, 0};
    LocalLightCullContext context{&parameters, spheres, 3, lightFlags, lights.data(), 0};
    module.CullLocalLights(context, 0, 3);
    // With occlusion off, even light 2 in room C survives and the order is unchanged.
    EXPECT_EQ(context.keptCount, 3);
    EXPECT_EQ(lights, (std::vector<int32_t>{2, 1, 0}));
    record.enabled = true;
    module.CullLocalLights(context, 0, 3);
    // The same context is used again, so this also shows that keptCount is set by each call and
    // not added to: it is 2, not 5. Only the first keptCount entries of the list are meaningful
    // afterwards.
    ASSERT_EQ(context.keptCount, 2);
    EXPECT_EQ(std::vector<int32_t>(lights.begin(), lights.begin() + 2), (std::vector<int32_t>{1, 0}));

    // Shadow casters: the visible rooms and those a door joins to them, C included.
    ShadowCasterCullData* casters = module.CreateShadowCasterCullData();
    ShadowCasterCullInfo info;
    info.occlusionData = data;
    const float direction[3] = {0.0f, -1.0f, 0.0f};
    module.QueryShadowCasterCells(casters, record.visibility, info, direction, nullptr, 0);
    std::vector<int32_t> output(3);
    ShadowCasterCullJobData job{&info, casters, 0, output.data(), 1};
    // Three casters although the camera sees two rooms: the cells joined by a door count even when
    // that door is closed, because a hidden object can still cast a shadow into view.
    EXPECT_EQ(module.CullShadowCasters(job, 0, 3, 0), 3);
    // The first box lies at z 100, far past the last room, which ends at z 30. The second is
    // inside room A, so only index 1 should remain.
    const AABB farAway[] = {AABB{Vector3f(0, 0, 100), Vector3f(1, 1, 1)}, AABB{Vector3f(0, 0, 5), Vector3f(1, 1, 1)}};
    info.listBounds[1] = farAway;
    info.listCounts[1] = 2;
    // List 1 is tested by its bounds, and the job sees the new entries because it holds a pointer
    // to info. Output is written from its start again, so the earlier result is overwritten.
    job.listIndex = 1;
    ASSERT_EQ(module.CullShadowCasters(job, 0, 2, 0), 1);
    EXPECT_EQ(output[0], 1);
    module.DestroyShadowCasterCullData(casters);
    module.DestroyVisibility(record.visibility, false, kMemTempJobAlloc);
}
} // namespace
