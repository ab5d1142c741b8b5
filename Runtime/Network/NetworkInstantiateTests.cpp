// Network instantiation and destruction as a server receives them from a player: the prefab by
// its asset, the identifiers given to the clone's views in hierarchy order, the script notice,
// the buffer for later players, and records that name nothing or claim too much.
#include <gtest/gtest.h>

#include <optional>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

namespace {

constexpr AssetGUID kPrefabAsset{{0x11, 0x22, 0x33, 0x44}};
const NetKit::SystemAddress kPlayerAddress{0x7F000001u, 4200};

// Every RecordingComponent is a script whose "OnNetworkInstantiate" takes the message info.
class InstantiateNotices : public NetworkScriptCalls
{
public:
    Lookup FindRPCMethod(Kolvi::Component&, std::string_view) override { return {}; }
    Lookup FindNetworkInstantiateMethod(Kolvi::Component& component) override
    {
        Lookup lookup;
        if (dynamic_cast<RecordingComponent*>(&component))
            lookup = {kFound, this, {{RPCParameterType::kMessageInfo}}, "Spawned"};
        return lookup;
    }
    bool InvokeRPCMethod(Kolvi::Component& component, const void*, std::span<const RPCArgument> arguments) override
    {
        notified.push_back(component.GetGameObject().GetName());
        info = arguments[0].info;
        return true;
    }
    bool SerializeNetworkView(Kolvi::Component&, NetStatePacker&, const NetworkMessageInfoRecord&) override
    {
        return false;
    }
    std::vector<std::string> notified;
    NetworkMessageInfoRecord info;
};

struct InstantiateRecord
{
    int32_t group = 0;
    AssetGUID asset = kPrefabAsset;
    uint8_t componentIndex = 255;
    Vector3f position{1, 2, 3};
    std::optional<int32_t> count; // else the identifiers' number
    std::vector<NetworkViewID> viewIDs;

    NetKit::BitStream Write() const
    {
        NetKit::BitStream stream;
        NetStatePacker packer(stream, false);
        int32_t values[] = {group, int32_t(asset.data[0]), int32_t(asset.data[1]), int32_t(asset.data[2]),
                            int32_t(asset.data[3])};
        for (int32_t& value : values)
            packer.SerializeInt(value);
        uint8_t index = componentIndex;
        packer.SerializeByte(index);
        Vector3f at = position;
        Quaternionf rotation = Quaternionf::identity;
        packer.SerializeVector3(at, 0);
        packer.SerializeQuaternion(rotation, 0);
        int32_t written = count.value_or(int32_t(viewIDs.size()));
        packer.SerializeInt(written);
        for (NetworkViewID viewID : viewIDs)
            packer.SerializeViewID(viewID);
        return stream;
    }
};

class NetworkInstantiateTest : public ::testing::Test
{
public:
    NetworkInstantiateTest()
    {
        m_Manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Manager);
        SetNetworkScriptCalls(&m_Notices);
        m_Manager->SetPeer(NetworkManager::kServer, 0, {});
        NetworkPlayerRecord player;
        player.playerIndex = 3;
        player.address = "127.0.0.1";
        player.port = kPlayerAddress.port;
        player.receiveMask = ~(1u << 5);
        m_Manager->AddPlayer(player);

        // The prefab: a view and a script at the root, a second view on a child.
        m_Prefab = &CreateGameObject("Ship", {"Transform", "NetworkView", "RecordingComponent"});
        Kolvi::GameObject& turret = CreateGameObject("Turret", {"Transform", "NetworkView"});
        turret.QueryComponent<Transform>()->SetParent(m_Prefab->QueryComponent<Transform>());
        m_Manager->GetAssetToPrefab()[kPrefabAsset] = m_Prefab;
    }
    ~NetworkInstantiateTest() override
    {
        SetNetworkScriptCalls(nullptr);
        SetManagerAt(kNetworkManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    void Receive(const char* name, const NetKit::BitStream& record)
    {
        NetKit::Packet packet;
        packet.systemAddress = kPlayerAddress;
        packet.bytes = NetKit::BuildRPCPacket(name, record.GetData().data(), uint32_t(record.GetWrittenBits()), 8000);
        m_Manager->HandlePacket(packet);
    }
    Kolvi::GameObject* Instantiate(const InstantiateRecord& record)
    {
        Object* clone = m_Manager->InstantiateFromRecord(record.Write(), kPlayerAddress, 8000);
        if (auto* component = dynamic_cast<Kolvi::Component*>(clone))
            return component->GetGameObjectPtr();
        return dynamic_cast<Kolvi::GameObject*>(clone);
    }
    static std::vector<NetworkViewID> ViewIDsOf(Kolvi::GameObject& clone)
    {
        Transform& root = *clone.QueryComponent<Transform>();
        return {root.GetGameObject().QueryComponent<NetworkView>()->GetViewID(),
                root.GetChild(0).GetGameObject().QueryComponent<NetworkView>()->GetViewID()};
    }

    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    InstantiateNotices m_Notices;
    NetworkManager* m_Manager = nullptr;
    Kolvi::GameObject* m_Prefab = nullptr;
};

constexpr NetworkViewID kFirst{0, 101, 0};
constexpr NetworkViewID kSecond{0, 102, 0};
constexpr NetworkViewID kThird{0, 103, 0};
const char* const kMismatch = "Network.Instantiate received non-matching number of view id's as contained in prefab";

TEST_F(NetworkInstantiateTest, ThePrefabIsClonedAtThePlaceNumberedNotifiedAndBuffered)
{
    InstantiateRecord record;
    record.viewIDs = {kFirst, kSecond};
    Receive(NetworkManager::kNetworkInstantiateRPC, record.Write());
    NetworkView* root = m_Manager->ViewIDToNetworkView(kFirst);
    ASSERT_NE(root, nullptr);
    Kolvi::GameObject& clone = root->GetGameObject();
    EXPECT_NE(&clone, m_Prefab);
    EXPECT_EQ(ViewIDsOf(clone), (std::vector<NetworkViewID>{kFirst, kSecond}));
    EXPECT_EQ(clone.QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(m_Log.CountMessage(kMismatch), 0u);

    EXPECT_EQ(m_Notices.notified, std::vector<std::string>{clone.GetName()});
    EXPECT_EQ(m_Notices.info.sender, 3);
    EXPECT_DOUBLE_EQ(m_Notices.info.timestamp, 8.0);
    EXPECT_EQ(m_Notices.info.viewID, NetworkViewID()) << "the unassigned identifier";

    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u) << "kept for later players";
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].name, NetworkManager::kNetworkInstantiateRPC);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].sender, 3);
}

TEST_F(NetworkInstantiateTest, AComponentIndexClonesThroughThatComponent)
{
    InstantiateRecord record;
    record.componentIndex = 0;
    record.viewIDs = {kFirst, kSecond};
    Object* clone = m_Manager->InstantiateFromRecord(record.Write(), kPlayerAddress, 0);
    auto* transform = dynamic_cast<Transform*>(clone);
    ASSERT_NE(transform, nullptr) << "the clone of the first component";
    EXPECT_NE(&transform->GetGameObject(), m_Prefab);
    EXPECT_EQ(ViewIDsOf(transform->GetGameObject()), (std::vector<NetworkViewID>{kFirst, kSecond}));
}

TEST_F(NetworkInstantiateTest, TooFewOrTooManyIdentifiersNumberWhatFitsAndReportTheMismatch)
{
    struct Case
    {
        std::vector<NetworkViewID> received;
        std::vector<NetworkViewID> numbered;
    };
    const Case cases[] = {
        {{kFirst}, {kFirst, NetworkViewID()}},
        {{kFirst, kSecond, kThird}, {kFirst, kSecond}},
        {{}, {NetworkViewID(), NetworkViewID()}},
    };
    for (const Case& c : cases)
    {
        InstantiateRecord record;
        record.viewIDs = c.received;
        Kolvi::GameObject* clone = Instantiate(record);
        ASSERT_NE(clone, nullptr) << "the clone stays";
        EXPECT_EQ(ViewIDsOf(*clone), c.numbered) << c.received.size();
        EXPECT_EQ(m_Log.CountMessage(kMismatch), 1u) << c.received.size();
        m_Log.Clear();
    }
}

TEST_F(NetworkInstantiateTest, RecordsThatNameNothingOrClaimTooMuchCreateNothing)
{
    struct Case
    {
        const char* what;
        InstantiateRecord record;
        const char* error;
    };
    InstantiateRecord unknown;
    unknown.asset = {{9, 9, 9, 9}};
    InstantiateRecord outOfBounds;
    outOfBounds.componentIndex = 4;
    InstantiateRecord huge;
    huge.count = 1 << 30;
    InstantiateRecord negative;
    negative.count = -2;
    const Case cases[] = {
        {"an unknown asset", unknown,
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
        {"a component index past the prefab's", outOfBounds, "Network.Instantiate component index is out of bounds."},
        {"2^30 identifiers claimed", huge, "Malformed Network.Instantiate from 127.0.0.1|4200"},
        {"a negative count", negative, "Malformed Network.Instantiate from 127.0.0.1|4200"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Instantiate(c.record), nullptr) << c.what;
        EXPECT_EQ(m_Log.CountMessage(c.error), 1u) << c.what;
        m_Log.Clear();
    }
    m_Manager->GetAssetToPrefab()[kPrefabAsset] = PPtr<Kolvi::GameObject>();
    EXPECT_EQ(Instantiate(InstantiateRecord()), nullptr);
    EXPECT_EQ(m_Log.CountMessage("Network.Instantiate sent component but found asset is not a prefab."), 1u);
    EXPECT_TRUE(m_Notices.notified.empty());
}

TEST_F(NetworkInstantiateTest, AnInstantiationInAGroupTheSenderMayNotUseIsNeitherCreatedNorBuffered)
{
    m_Manager->SetDebugLevel(1);
    InstantiateRecord record;
    record.group = 5;
    record.viewIDs = {kFirst, kSecond};
    Receive(NetworkManager::kNetworkInstantiateRPC, record.Write());
    EXPECT_EQ(m_Manager->ViewIDToNetworkView(kFirst), nullptr);
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
    EXPECT_TRUE(m_Notices.notified.empty());
    EXPECT_EQ(m_Log.CountMessage("Network.Instantiate was ignored since the group of the network view is disabled."), 1u);
}

TEST_F(NetworkInstantiateTest, ARemoteDestroyRemovesTheViewsObjectAndAnUnknownViewIsReported)
{
    InstantiateRecord record;
    record.viewIDs = {kFirst, kSecond};
    Kolvi::GameObject* clone = Instantiate(record);
    ASSERT_NE(clone, nullptr);
    const int32_t cloneID = clone->GetInstanceID();
    SetManagerAt(kDelayedCallManagerSlot, CreateObject<DelayedCallManager>(kMemManager));
    NetKit::BitStream destroy;
    kFirst.Write(destroy);
    Receive(NetworkManager::kNetworkDestroyRPC, destroy);
    GetDelayedCallManager().Update(0xFFFFFFFFu);
    EXPECT_EQ(ResolveInstanceID(cloneID, false), nullptr) << "destroyed";
    EXPECT_EQ(m_Manager->ViewIDToNetworkView(kFirst), nullptr);

    NetKit::BitStream unknown;
    kThird.Write(unknown);
    Receive(NetworkManager::kNetworkDestroyRPC, unknown);
    EXPECT_EQ(m_Log.CountMessage("Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 103' "
                                 "could not be located."),
              1u);
}

} // namespace
