// A script filter run block after block on a mixer thread of the test's own while the main thread
// enables and disables it, rebuilds the script arrays and collects: no race, no deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"

namespace AudioFilterThreadScripts {

constexpr const char* kAudioFilterThreadAssembly = "AudioFilterThreadAssembly.dll";
std::atomic<int32_t> g_Blocks{0};

class Halver : public KolviEngine::UserBehaviour
{
    KV_CLASS(Halver, KolviEngine::UserBehaviour)
public:
    void OnAudioFilterRead(sr::Array<float>* data, int32_t)
    {
        for (float& sample : *data)
            sample *= 0.5f;
        g_Blocks.fetch_add(1, std::memory_order_relaxed);
    }
};
KV_REFLECT(Halver, "Tests", "Halver", kAudioFilterThreadAssembly)
{
    KV_M(OnAudioFilterRead);
}

} // namespace AudioFilterThreadScripts

namespace {

using namespace AudioFilterThreadScripts;

class AudioCustomFilterConcurrencyTest : public AudioTesting::AudioModuleTest
{
protected:
    AudioCustomFilterConcurrencyTest() : AudioModuleTest({kAudioFilterThreadAssembly}) {}
    void SetUp() override { InitializeAudioModule(); }
    // The game objects only: the audio manager belongs to the fixture, which destroys it last.
    void TearDown() override
    {
        DestroyRootHierarchies();
        CleanupAudioModule();
    }
};

TEST_F(AudioCustomFilterConcurrencyTest, BlocksOnTheMixerThreadRunWhileTheMainThreadTogglesRebuildsAndCollects)
{
    constexpr int32_t kBlocks = 1000;
    Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform", "AudioListener"});
    UserBehaviour& behaviour = AddScriptBehaviour(ears, Halver::Class());
    ears.QueryComponent<AudioListener>()->ApplyFilters();
    ASSERT_NE(behaviour.GetCustomFilterDSP(), nullptr);
    ScriptAudioBuffers& buffers = m_Manager->GetScriptAudioBuffers();
    g_Blocks = 0;

    soundkit::System& kit = *m_Manager->GetKitSystem();
    std::atomic<bool> mixing{true};
    std::thread mixer([&] {
        std::vector<float> out(1024 * 2);
        for (int32_t block = 0; block < kBlocks; ++block)
            kit.Mix(out.data(), 1024);
        mixing = false;
    });
    for (int32_t turn = 0; mixing; ++turn)
    {
        behaviour.SetEnabled(turn % 2 == 0);
        if (turn % 3 == 0)
            buffers.Rebuild();
        if (turn % 5 == 0)
            sr::CollectGarbage();
        std::this_thread::yield();
    }
    mixer.join();
    EXPECT_LE(g_Blocks.load(), kBlocks);
    // Enabled again, the filter still runs the script on the next block.
    behaviour.SetEnabled(true);
    const int32_t before = g_Blocks.load();
    std::thread([&] {
        std::vector<float> out(1024 * 2);
        kit.Mix(out.data(), 1024);
    }).join();
    EXPECT_EQ(g_Blocks.load(), before + 1);
}

} // namespace
