// 10,000 remote calls of a script method with three parameters (integer, float, vector) received
// by a network manager as kit packets, unpacked, looked up by name and invoked on the view's
// script, beside invoking the same script method 10,000 times directly through the engine's
// invocation record.
#include <benchmark/benchmark.h>

#include <vector>

#include "Host/NetKit/BitStream.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace RPCBenchmarkScripts {

// Both rows build the same RPCWorld and end in Gunner::Fire, so the gap between their times is the
// cost of the network path. The received row prepares its packets before timing and then hands
// each one to NetworkManager::HandlePacket. The direct row fills a ScriptingInvocation for each
// call and invokes it on the script's instance. Gunner::s_Shots outlives each world, so a row
// notes its value before timing and reports an error if the calls have not moved it.
constexpr const char* kRPCBenchmarkAssembly = "RPCBenchmarks.dll";

class Gunner : public KolviEngine::UserBehaviour
{
    KV_CLASS(Gunner, KolviEngine::UserBehaviour)
public:
    static inline int64_t s_Shots = 0;
    void Fire(int32_t power, float spread, KolviEngine::Vector3 at)
    {
        // The cast cuts the sum to a whole number: power 1, spread 0.25 and at.x 3 add 1 + 3 = 4.
        // Even at.x 0 adds 1, so a call that arrives moves the counter. One pass of 10,000 calls
        // adds 50,005,000, which would overflow a 32-bit counter in the 43rd pass.
        s_Shots += power + int32_t(spread + at.x);
    }
};

KV_REFLECT(Gunner, "Benchmarks", "Gunner", kRPCBenchmarkAssembly)
{
    KV_M(Fire).Attr<KolviEngine::RPC>();
}

} // namespace RPCBenchmarkScripts

namespace {

using RPCBenchmarkScripts::Gunner;
constexpr int kCalls = 10000;
// Set on the view and written into each record; the two must match for a packet to find its view.
constexpr NetworkViewID kGunnerViewID{0, 2, NetworkViewID::kSceneKind};
const NetKit::SystemAddress kRPCSender{0x7F000001u, 4300};

void RegisterRPCWorldClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterNetworkClasses(registry);
}

// The scripts' world of both rows: a server with one player, a view and its Gunner script.
struct RPCWorld
{
    // The assembly manager goes into its slot before GetAssemblyManager is used, and the script
    // assembly is loaded before a Gunner is added.
    RPCWorld()
    {
        InstallScriptBridgesForTest();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, RPCBenchmarkScripts::kRPCBenchmarkAssembly});
        manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, manager);
        manager->SetPeer(NetworkManager::kServer, 0, {});
        // The player has kRPCSender's host and port, so packets stamped with that sender come from
        // a player the server knows.
        manager->AddPlayer({1, "127.0.0.1", kRPCSender.port, "1"});
        Kolvi::GameObject& gameObject = CreateGameObject("Gunner", {"Transform", "NetworkView"});
        gameObject.QueryComponent<NetworkView>()->SetViewID(kGunnerViewID);
        script = &AddScriptBehaviour(gameObject, Gunner::Class());
    }
    ~RPCWorld()
    {
        DestroyAllLiveObjects();
        SetManagerAt(kNetworkManagerSlot, nullptr);
        SetManagerAt(kAssemblyManagerSlot, nullptr);
        UninstallScriptBridgesForTest();
    }

    // Declared first, so it is built before the pool and the objects, and destroyed after the
    // pool.
    ObjectModelEnvironment environment{&RegisterRPCWorldClasses};
    sr::PoolScope pool;
    NetworkManager* manager = nullptr;
    UserBehaviour* script = nullptr;
};

void BM_ReceivedRPCsWithThreeParameters(benchmark::State& state)
{
    RPCWorld world;
    std::vector<NetKit::Packet> packets(kCalls);
    for (int i = 0; i < kCalls; ++i)
    {
        NetKit::BitStream record;
        // The view id, the three target bits and then the arguments in the order of Fire's
        // parameters.
        kGunnerViewID.Write(record);
        record.WriteBitsRightAligned(kRPCTargetServer, 3);
        NetStatePacker packer(record, false);
        int32_t power = 1;
        float spread = 0.25f;
        Vector3f at(float(i), 0, 0);
        packer.SerializeInt(power);
        packer.SerializeFloat(spread, 0);
        packer.SerializeVector3(at, 0);
        packets[size_t(i)].systemAddress = kRPCSender;
        // The length is given in bits, because the three target bits mean the record need not end
        // on a byte boundary.
        packets[size_t(i)].bytes =
            NetKit::BuildRPCPacket("Fire", record.GetData().data(), uint32_t(record.GetWrittenBits()), 1000);
    }
    const int64_t before = Gunner::s_Shots;
    for (auto _ : state)
        for (const NetKit::Packet& packet : packets)
            world.manager->HandlePacket(packet);
    if (Gunner::s_Shots == before)
        state.SkipWithError("no call reached the script");
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_ReceivedRPCsWithThreeParameters)->Unit(benchmark::kMillisecond);

void BM_DirectScriptCallsWithThreeParameters(benchmark::State& state)
{
    RPCWorld world;
    // Looked up once before timing, so this row does not pay for finding the method by name.
    const sr::MethodInfo* fire = world.script->FindMethod("Fire");
    const int64_t before = Gunner::s_Shots;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            KolviEngine::Vector3 at(float(i), 0, 0);
            ScriptingInvocation invocation(fire);
            invocation.object = world.script->GetInstance();
            invocation.arguments.AddInt(1);
            invocation.arguments.AddFloat(0.25f);
            // Passed by address; the vector lives until the end of the loop body, past the
            // invocation.
            invocation.arguments.AddStruct(&at);
            invocation.InvokeIgnoreResult();
        }
    if (Gunner::s_Shots == before)
        state.SkipWithError("no call reached the script");
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_DirectScriptCallsWithThreeParameters)->Unit(benchmark::kMillisecond);

} // namespace
