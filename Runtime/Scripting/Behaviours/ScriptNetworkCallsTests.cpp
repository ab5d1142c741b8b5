// Remote calls arriving at a network manager and run on real script behaviours: the names the
// method cache registers, the parameters unpacked into script values, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/NetKit/BitStream.h"
#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Network/CloudWebServices.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/UserScript.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace NetworkCallScripts {

// One name serves both for the reflected classes below and for the list the fixture loads, so the
// two cannot drift apart.
constexpr const char* kNetworkCallTestAssembly = "NetworkCallTestAssembly.dll";

// The runtime creates the script objects and calls them itself, so the scripts leave what they
// received in these globals for the test to read. The fixture's constructor clears g_Calls alone;
// the others keep their last value from test to test, so check them only after a call that is
// known to have run.
std::vector<std::string> g_Calls;
KolviEngine::NetworkMessageInfo g_Info;
KolviEngine::Vector3 g_At;
KolviEngine::Quaternion g_Turn;
std::string g_Text;
std::vector<float> g_Floats;
KolviEngine::NetworkViewID g_ViewID;
int32_t g_Player = 0;

// The main receiver. Hit, Aim and Boom carry the RPC attribute and Plain does not; the attributes
// are attached in the KV_REFLECT block below, not here.
class Shooter : public KolviEngine::UserBehaviour
{
    KV_CLASS(Shooter, KolviEngine::UserBehaviour)
public:
    // The message info is no part of the record: the test writes the integer alone, and the
    // receiving side fills in the trailing parameter from the sender, time and view.
    void Hit(int32_t value, KolviEngine::NetworkMessageInfo info)
    {
        g_Calls.push_back("Hit " + std::to_string(value));
        g_Info = info;
    }
    // One parameter of each of several kinds. The record has no names or kinds in it, so a test
    // must write the values in exactly this order.
    void Aim(KolviEngine::Vector3 at, KolviEngine::Quaternion turn, sr::String* text, sr::Array<float>* floats,
             KolviEngine::NetworkViewID viewID, KolviEngine::NetworkPlayer player, bool loud)
    {
        g_Calls.push_back(std::string("Aim ") + (loud ? "loud" : "quiet"));
        g_At = at;
        g_Turn = turn;
        g_Text = text ? text->ToUtf8() : "(null)";
        // The elements are copied out, so the later comparison does not depend on how long the
        // script array lives.
        const auto* first = static_cast<const float*>(floats->Data());
        g_Floats.assign(first, first + floats->Length());
        g_ViewID = viewID;
        g_Player = player.index;
    }
    void Plain() { g_Calls.push_back("Plain"); }
    // Throws before it records anything, so a test tells from the log, not from g_Calls, that it
    // ran.
    void Boom() { sr::Throw<sr::InvalidOperationException>("boom"); }
};

// A second script on the same object whose "Aim" takes only an integer.
class Backup : public KolviEngine::UserBehaviour
{
    KV_CLASS(Backup, KolviEngine::UserBehaviour)
public:
    void Aim(int32_t value) { g_Calls.push_back("Backup " + std::to_string(value)); }
};

// A script told of its network instantiation.
class Spawned : public KolviEngine::UserBehaviour
{
    KV_CLASS(Spawned, KolviEngine::UserBehaviour)
public:
    void OnNetworkInstantiate(KolviEngine::NetworkMessageInfo info)
    {
        // Records the sender's player index, which the manager derives from the address the
        // message came from.
        g_Calls.push_back("Spawned " + std::to_string(info.m_Sender.index));
        g_Info = info;
    }
};

// A script told of cloud request results.
class Configured : public KolviEngine::UserBehaviour
{
    KV_CLASS(Configured, KolviEngine::UserBehaviour)
public:
    // The four values a cloud request hands to its result method: key, entity tag, whether the
    // content changed, and the HTTP status.
    void OnConfig(sr::String* key, sr::String* etag, bool changed, uint32_t status)
    {
        g_Calls.push_back("OnConfig " + key->ToUtf8() + " " + etag->ToUtf8() + " " + (changed ? "changed" : "same") +
                          " " + std::to_string(status));
    }
    // Takes one integer where a result has four values, so it stands for a result method that is
    // found but cannot be called.
    void Wrong(int32_t status) { g_Calls.push_back("Wrong " + std::to_string(status)); }
};

KV_REFLECT(Configured, "Tests", "Configured", kNetworkCallTestAssembly)
{
    KV_M(OnConfig);
    KV_M(Wrong);
}

KV_REFLECT(Spawned, "Tests", "Spawned", kNetworkCallTestAssembly)
{
    KV_M(OnNetworkInstantiate);
}

// Plain is reflected without the attribute on purpose: the method can be found by name, yet a
// network call to it has to be refused.
KV_REFLECT(Shooter, "Tests", "Shooter", kNetworkCallTestAssembly)
{
    KV_M(Hit).Attr<KolviEngine::RPC>();
    KV_M(Aim).Attr<KolviEngine::RPC>();
    KV_M(Plain);
    KV_M(Boom).Attr<KolviEngine::RPC>();
}
KV_REFLECT(Backup, "Tests", "Backup", kNetworkCallTestAssembly)
{
    KV_M(Aim).Attr<KolviEngine::RPC>();
}

} // namespace NetworkCallScripts

namespace {

namespace Scripts = NetworkCallScripts;
constexpr NetworkViewID kViewID{0, 3, NetworkViewID::kSceneKind};
const NetKit::SystemAddress kSender{0x7F000001u, 4100};

// Builds a server with one known player and one object that has a network view, then feeds it
// hand-made packets. Each test adds the scripts it needs, as the order in which scripts are
// attached is part of what is tested.
class ScriptNetworkCallsTest : public ::testing::Test
{
protected:
    ScriptNetworkCallsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, Scripts::kNetworkCallTestAssembly});
        Scripts::g_Calls.clear();
        m_Manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Manager);
        m_Manager->SetPeer(NetworkManager::kServer, 0, {});
        // Player 4 has the address and port of kSender, so a call received from kSender must reach
        // the script with sender index 4.
        NetworkPlayerRecord player;
        player.playerIndex = 4;
        player.address = "127.0.0.1";
        player.port = kSender.port;
        m_Manager->AddPlayer(player);
        m_Object = &CreateGameObject("Gunner", {"Transform", "NetworkView"});
        // Receive writes this same identifier at the head of its records; with another one the
        // call would not find the object.
        m_Object->QueryComponent<NetworkView>()->SetViewID(kViewID);
    }
    ~ScriptNetworkCallsTest() override
    {
        // The objects go while the bridges are still installed, as destroying a script behaviour
        // still calls into the scripting side. The manager was created as an object too, so its
        // slot is emptied straight after.
        DestroyAllLiveObjects();
        SetManagerAt(kNetworkManagerSlot, nullptr);
        UninstallScriptBridgesForTest();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterNetworkClasses(registry);
    }

    // The answer of the kit's call handling: empty when a registered function ran.
    std::string Receive(const std::string& name, const std::function<void(NetKit::BitStream&)>& parameters)
    {
        // The record starts with the view identifier and the three-bit target, followed by the
        // parameters. The script's values therefore need not start on a byte boundary, and the
        // packet is given the length in bits.
        NetKit::BitStream record;
        kViewID.Write(record);
        record.WriteBitsRightAligned(kRPCTargetServer, 3);
        parameters(record);
        const std::vector<uint8_t> packet =
            NetKit::BuildRPCPacket(name, record.GetData().data(), uint32_t(record.GetWrittenBits()), 12500);
        // The packet's time is 12500 milliseconds, which a script sees as 12.5 seconds.
        return m_Manager->GetPeer().HandleRPCPacket(packet.data(), packet.size(), kSender);
    }

    // Members are built in this order before the constructor's body runs and are destroyed in
    // reverse after the destructor's body, so the object model outlasts the assembly manager, the
    // pool and the log capture.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    NetworkManager* m_Manager = nullptr;
    Kolvi::GameObject* m_Object = nullptr;
};

TEST_F(ScriptNetworkCallsTest, AScriptMethodReceivesTheValuesAndTheMessageInfo)
{
    AddScriptBehaviour(*m_Object, Scripts::Shooter::Class());
    // The negative number travels as its 32-bit pattern and must come back signed: -17 goes out as
    // 4294967279 and arrives as -17.
    ASSERT_EQ(Receive("Hit", [](NetKit::BitStream& r) { r.WriteUInt32(uint32_t(-17)); }), "")
        << "the method cache registered the name";
    ASSERT_EQ(Scripts::g_Calls, std::vector<std::string>{"Hit -17"});
    EXPECT_DOUBLE_EQ(Scripts::g_Info.m_TimeStamp, 12.5);
    EXPECT_EQ(Scripts::g_Info.m_Sender.index, 4);
    // The script's identifier type has plain fields: b holds the engine identifier's id, here 3,
    // and c its type.
    EXPECT_EQ(Scripts::g_Info.m_ViewID.b, kViewID.id);
    EXPECT_EQ(Scripts::g_Info.m_ViewID.c, int32_t(kViewID.type));

    ASSERT_EQ(Receive("Aim",
                      [](NetKit::BitStream& r) {
                          // Made with false, the packer writes. Its functions take references
                          // because the same calls also read, hence the named local variables.
                          NetStatePacker packer(r, false);
                          Vector3f at(1, -2, 3);
                          Quaternionf turn(0, 1, 0, 0);
                          std::string text = "fire";
                          packer.SerializeVector3(at, 0);
                          packer.SerializeQuaternion(turn, 0);
                          packer.SerializeString(text);
                          // An array is written as a 32-bit element count followed by the raw
                          // elements: 3, then 12 bytes of floats.
                          r.WriteUInt32(3);
                          const float floats[] = {0.5f, 1.5f, 2.5f};
                          r.WriteBytes(floats, sizeof(floats));
                          NetworkViewID viewID{0, 600, 0};
                          int32_t player = 9;
                          bool loud = true;
                          packer.SerializeViewID(viewID);
                          packer.SerializeInt(player);
                          packer.SerializeBool(loud);
                      }),
              "");
    ASSERT_EQ(Scripts::g_Calls.back(), "Aim loud");
    EXPECT_EQ(Scripts::g_At.y, -2.0f);
    EXPECT_EQ(Scripts::g_Turn.y, 1.0f);
    EXPECT_EQ(Scripts::g_Text, "fire");
    EXPECT_EQ(Scripts::g_Floats, (std::vector<float>{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(Scripts::g_ViewID.b, 600u);
    EXPECT_EQ(Scripts::g_Player, 9);
}

TEST_F(ScriptNetworkCallsTest, AMethodWithoutTheAttributeOrAThrowingOneIsReported)
{
    AddScriptBehaviour(*m_Object, Scripts::Shooter::Class());
    AddScriptBehaviour(*m_Object, Scripts::Backup::Class());
    // Nothing registers Plain by itself, as it has no attribute. Registering it by hand lets the
    // call get as far as the script lookup, which is where the refusal under test happens.
    m_Manager->RegisterRPCName("Plain");

    Receive("Plain", [](NetKit::BitStream&) {});
    EXPECT_TRUE(Scripts::g_Calls.empty());
    EXPECT_EQ(m_Log.CountMessage("RPC call failed because the function 'Plain' in 'Shooter' does not have the RPC "
                                 "attribute. You need to add the RPC attribute in front of the function declaration"),
              1u);

    // The script's exception is logged and the call counts as failed.
    Receive("Boom", [](NetKit::BitStream&) {});
    EXPECT_TRUE(Scripts::g_Calls.empty());
    size_t raised = 0;
    // The wording around the exception's text is not fixed here, so the loop counts the messages
    // that contain it; exactly one means it was logged and not logged twice.
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        raised += message.message.find("boom") != std::string::npos;
    EXPECT_EQ(raised, 1u);

    // A record that does not fit the first script's parameters goes on to the second script.
    Receive("Aim", [](NetKit::BitStream& r) { r.WriteUInt32(5); });
    // The record holds one 32-bit value. Shooter's Aim needs seven parameters and is refused with
    // one message; Backup's Aim then reads the same record from its first parameter and gets 5.
    EXPECT_EQ(Scripts::g_Calls, std::vector<std::string>{"Backup 5"});
    EXPECT_EQ(m_Log.CountMessage("Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. 'Aim' of 'Shooter'."),
              1u);
}

TEST_F(ScriptNetworkCallsTest, AClassResolvesANameOnceAndTheViewsScriptsAreTakenAsTheyAreNow)
{
    // Makes a parameter writer for one integer, so that each call below can be told apart by its
    // number.
    const auto hit = [](int32_t value) { return [value](NetKit::BitStream& r) { r.WriteUInt32(uint32_t(value)); }; };
    // No script yet: the call finds nothing. The kit knows the name already (as when another
    // object's script registered it), so the call reaches the view.
    m_Manager->RegisterRPCName("Hit");
    Receive("Hit", hit(1));
    EXPECT_EQ(m_Log.CountMessage("RPC call failed because the function 'Hit' does not exist in any script attached "
                                 "to'Gunner'"),
              1u);

    // A script added after a call is found by the next one, and its class resolves the name once.
    UserBehaviour& shooter = AddScriptBehaviour(*m_Object, Scripts::Shooter::Class());
    Receive("Hit", hit(2));
    Receive("Hit", hit(3));
    EXPECT_EQ(Scripts::g_Calls, (std::vector<std::string>{"Hit 2", "Hit 3"}));
    ASSERT_NE(shooter.GetScriptCache(), nullptr);
    // Two calls of Hit have left one entry, so the second call used the kept result. The cache
    // belongs to the class, not to the behaviour.
    ASSERT_EQ(shooter.GetScriptCache()->rpcMethods.size(), 1u);
    EXPECT_EQ(shooter.GetScriptCache()->rpcMethods[0].name, "Hit");

    // A kept refusal stays a refusal: a record that does not fit is refused every time.
    Receive("Aim", hit(5));
    Receive("Aim", hit(6));
    // The lookup of Aim is kept as the second entry, but the message is still written for each
    // refused call, hence two messages and two entries.
    EXPECT_EQ(m_Log.CountMessage("Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. 'Aim' of 'Shooter'."),
              2u);
    EXPECT_EQ(shooter.GetScriptCache()->rpcMethods.size(), 2u);

    // The behaviour given another class answers with that class's method, not the kept one.
    shooter.SetClass(&Scripts::Backup::Class());
    // Backup's Aim takes one integer, so the same kind of record that Shooter refused is accepted
    // now. A method kept for the behaviour rather than for its class would fail here.
    Receive("Aim", hit(7));
    EXPECT_EQ(Scripts::g_Calls.back(), "Backup 7");
    Receive("Hit", hit(8));
    // Backup has no Hit, so the last recorded call is unchanged. The message count of 2 is made up
    // of the call before any script was attached and this one.
    EXPECT_EQ(Scripts::g_Calls.back(), "Backup 7");
    EXPECT_EQ(m_Log.CountMessage("RPC call failed because the function 'Hit' does not exist in any script attached "
                                 "to'Gunner'"),
              2u);

    // Back to its first class: a record cut short inside an array's elements is refused before
    // the script runs.
    shooter.SetClass(&Scripts::Shooter::Class());
    const size_t calls = Scripts::g_Calls.size();
    Receive("Aim", [](NetKit::BitStream& r) {
        NetStatePacker packer(r, false);
        Vector3f at(1, 2, 3);
        Quaternionf turn(0, 0, 0, 1);
        std::string text = "cut";
        packer.SerializeVector3(at, 0);
        packer.SerializeQuaternion(turn, 0);
        packer.SerializeString(text);
        // The count promises 1000 floats, 4000 bytes, while a single float of 4 bytes follows. The
        // unpacking has to compare the count with what is left before it creates or fills an
        // array.
        r.WriteUInt32(1000);
        const float floats[] = {0.5f};
        r.WriteBytes(floats, sizeof(floats));
    });
    // The size is compared instead of the last entry, so a script run with partly read values
    // would show whatever it recorded.
    EXPECT_EQ(Scripts::g_Calls.size(), calls);
    EXPECT_EQ(m_Log.CountMessage("Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. 'Aim' of 'Shooter'."),
              3u);
}

// The call walks the object's kept list of scripts: past a script without the method to the
// next one, and a script added between calls takes the next call's name it has first.
TEST_F(ScriptNetworkCallsTest, TheCallGoesPastAScriptWithoutTheMethodToTheNextScript)
{
    const auto hit = [](int32_t value) { return [value](NetKit::BitStream& r) { r.WriteUInt32(uint32_t(value)); }; };
    m_Manager->RegisterRPCName("Hit");
    AddScriptBehaviour(*m_Object, Scripts::Backup::Class());
    AddScriptBehaviour(*m_Object, Scripts::Shooter::Class());
    // Backup comes first but has no Hit. That must not end the search, and as Shooter takes the
    // call, no message is expected either.
    Receive("Hit", hit(1));
    EXPECT_EQ(Scripts::g_Calls, (std::vector<std::string>{"Hit 1"}));
    Receive("Aim", hit(2));
    EXPECT_EQ(Scripts::g_Calls.back(), "Backup 2") << "the first script with the method takes it";
    AddScriptBehaviour(*m_Object, Scripts::Shooter::Class());
    // Two Shooters are attached by now, yet one "Hit 3" is recorded: the search stops at the first
    // script that has the method.
    Receive("Hit", hit(3));
    EXPECT_EQ(Scripts::g_Calls, (std::vector<std::string>{"Hit 1", "Backup 2", "Hit 3"})) << "one script runs a call";
    EXPECT_EQ(m_Log.CountMessage("RPC call failed because the function 'Hit' does not exist in any script attached "
                                 "to'Gunner'"),
              0u);
}

TEST_F(ScriptNetworkCallsTest, ANetworkInstantiatedCloneTellsItsScriptsWithTheSenderAndTime)
{
    // A behaviour with its script asset, so that its clone binds the same script.
    UserScript* script = CreateObject<UserScript>(kMemBaseObject);
    // AddScriptBehaviour is not used here, as it leaves the behaviour without a script asset; the
    // clone finds its class through the asset reference.
    script->InitFromClass(Scripts::Spawned::Class());
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    behaviour.SetScript(PPtr<UserScript>(script));
    m_Object->AddComponentInternal(&behaviour);
    // The same four numbers follow the leading 0 in the record's words; that is how the manager
    // finds m_Object as the prefab to clone.
    const AssetGUID asset{{5, 6, 7, 8}};
    m_Manager->GetAssetToPrefab()[asset] = m_Object;
    NetKit::BitStream record;
    NetStatePacker packer(record, false);
    int32_t words[] = {0, 5, 6, 7, 8};
    for (int32_t& word : words)
        packer.SerializeInt(word);
    uint8_t wholePrefab = 255;
    packer.SerializeByte(wholePrefab);
    Vector3f at(0, 1, 0);
    Quaternionf rotation = Quaternionf::identity;
    packer.SerializeVector3(at, 0);
    packer.SerializeQuaternion(rotation, 0);
    int32_t count = 1;
    packer.SerializeInt(count);
    // The new object's view gets identifier 120, in keeping with the count of one written before
    // it.
    NetworkViewID viewID{0, 120, 0};
    packer.SerializeViewID(viewID);
    ASSERT_NE(m_Manager->InstantiateFromRecord(record, kSender, 3000), nullptr);
    ASSERT_EQ(Scripts::g_Calls, std::vector<std::string>{"Spawned 4"}) << "the clone's script, not the prefab's";
    // The time argument is in milliseconds: 3000 becomes 3.0 seconds.
    EXPECT_DOUBLE_EQ(Scripts::g_Info.m_TimeStamp, 3.0);
    // The info does not carry the clone's own identifier: the record says 120, but the script is
    // told 0.
    EXPECT_EQ(Scripts::g_Info.m_ViewID.b, 0u) << "the unassigned identifier";

    // A behaviour without a script asset clones without a script: reported by name.
    AddScriptBehaviour(*m_Object, Scripts::Spawned::Class());
    Scripts::g_Calls.clear();
    ASSERT_NE(m_Manager->InstantiateFromRecord(record, kSender, 3000), nullptr);
    EXPECT_EQ(m_Log.CountMessage("Network instantiated object, Gunner(Clone), has a missing script component attached"),
              1u);
    EXPECT_EQ(Scripts::g_Calls, std::vector<std::string>{"Spawned 4"}) << "the script that has its asset still hears";
}


TEST_F(ScriptNetworkCallsTest, ACloudRequestsResultReachesItsScriptObjectsMethod)
{
    UserBehaviour& script = AddScriptBehaviour(*m_Object, Scripts::Configured::Class());
    // The request keeps a handle, not a pointer, so the script object can go away while the
    // request is under way; the end of the test relies on that.
    const sr::GCHandle handle = sr::NewGCHandle(script.GetInstance());
    ScriptedWebConnections connections;
    // Created with new and given up through Release at the end, not with delete.
    auto* handler = new CloudService::ServiceHandler();
    // Takes one request through its whole life: queued, answered, finished, and then one Step, in
    // which the result method is called. Each use is therefore complete when it returns.
    auto queue = [&](const std::string& key, const std::string& method) {
        auto request = std::make_unique<CloudService::Request>();
        request->url = "http://127.0.0.1:9/" + key;
        request->key = key;
        // The request names the version "v1" and the answer below carries "v2", so the result must
        // be reported as changed.
        request->requestHeaders["If-None-Match"] = "\"v1\"";
        request->scriptObject = handle;
        request->scriptMethod = method;
        handler->QueueRequest(std::move(request));
        // Queueing opens the connection at once, so the newest connection is the last one: index 0
        // for the first request, 1 for the second.
        const size_t index = connections.Count() - 1;
        connections.Respond(index, "Status: HTTP/1.1 200 no error\r\nETag: \"v2\"\r\n", 0, 200);
        connections.Finish(index);
        handler->Step(0.0);
    };
    queue("config", "OnConfig");
    EXPECT_EQ(Scripts::g_Calls, (std::vector<std::string>{"OnConfig config \"v2\" changed 200"}));

    // A method of another shape, and an object whose handle is gone: reported, nothing called.
    queue("second", "Wrong");
    EXPECT_EQ(m_Log.CountMessage("The result method Wrong of the request for second could not be called"), 1u);
    // Freed before the third request is queued, so that request holds a handle that no longer
    // leads to an object.
    sr::FreeGCHandle(handle);
    queue("third", "OnConfig");
    EXPECT_EQ(m_Log.CountMessage("The result method OnConfig of the request for third could not be called"), 1u);
    // Still the one call of the first request: neither failure reached a script.
    EXPECT_EQ(Scripts::g_Calls.size(), 1u);
    handler->Release();
}
} // namespace
