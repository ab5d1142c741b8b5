/*
 * Checks the real-time GI manager end to end: loading and reloading scene data, sending lights and
 * environment each frame, solving, uploading atlases and building debug textures. Most tests share
 * one fixture, which owns a manager, a folder for GI files and the installed lightmap and render
 * settings. A test writes system files and lists them in the scene mapping, calls LoadGIData, runs
 * frames, then reads back counts, hashes, log messages or texels. Loading comes before frames,
 * because the kit starts with a load, and several frames are often needed before a solve shows up
 * in a texture. The module test at the end of the manager tests works on global registration
 * instead of the fixture.
 */
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "Content/GIDataWriter.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/GI/KitRuntime/GIChangeHashes.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"
#include "Runtime/GI/KitRuntime/Testing/GISceneContent.h"
#include "Runtime/GI/Realtime/DataFiles/GIFilesTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Testing/LogCapture.h"

namespace
{
Hash128 HashOf(uint64_t low, uint64_t high)
{
    return GITestHash(low, high);
}

using SystemSpec = GISystemPlacement;

// One solve thread that holds each solve step until the test opens the gate, so the kit's worker
// is busy for as long as the test needs.
class GatedThreadGroup final : public gikit::IThreadGroup
{
public:
    // Deletes itself, so a group must come from new and the raw pointer a test keeps is dead once
    // the kit has released it.
    void Release() override { delete this; }
    void Start() override {}
    void Stop() override {}
    int32_t GetNumThreads() const override { return 1; }
    // Reads tasks[0] alone because GetNumThreads reports one thread. The gate comes before the
    // first work step, so nothing is solved while it is shut.
    void Execute(gikit::ThreadGroupTask* tasks) override
    {
        {
            // The inner scope drops the mutex before solving starts; otherwise WaitUntilEntered
            // and Open would be blocked for the length of the solve.
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Entered = true;
            m_Changed.notify_all();
            // The wait gives up the mutex while it sleeps, which lets Open take it. m_Open is
            // never set back, so once opened, later calls to Execute pass straight through.
            m_Changed.wait(lock, [this] { return m_Open; });
        }
        // The condition does the work: each call runs one step, and the loop ends when a call
        // returns false.
        while (gikit::RunWorkStep(tasks[0].workContext, tasks[0].argument))
        {
        }
    }
    // Returns once Execute has been entered. The flag is never cleared, so this detects the first
    // entry and cannot be used to wait for a second one.
    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [this] { return m_Entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open = true;
        // Both waits share this condition variable, each with its own predicate, so waking all
        // waiters is correct and a waiter whose flag is still false goes back to sleep.
        m_Changed.notify_all();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Entered = false;
    bool m_Open = false;
};

// Gives each test a fresh manager over an empty scene with a flat white sky of intensity 1.
// Settings that SetUp overrides globally, the graphics caps and the processor count, are put back
// in TearDown so they do not reach other tests.
class GIKitRuntimeManagerTest : public GIFilesTest, public GILightingEnvironment
{
protected:
    void SetUp() override
    {
        GIFilesTest::SetUp();
        // The copy must be taken before the next line changes the caps, as TearDown restores from
        // it.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        m_Folder = MakeFolder("Levels/GI/Main");
        // Has to come before the manager is made, since the count is handed to its constructor
        // below. With 4 processors the expected worker counts are exact: 1 at 25 % and 4 at 100 %.
        SetProcessorCountOverride(4);
        m_Settings = &InstallLightmapSettings();
        m_Render = &InstallRenderSettings();
        m_Render->m_AmbientMode = RenderSettings::kAmbientFlat;
        m_Render->m_AmbientSkyColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        m_Render->m_AmbientIntensity = 1.0f;
        m_Manager = std::make_unique<GIKitRuntimeManager>(GetProcessorCount());
    }
    void TearDown() override
    {
        // The manager goes first: blocks it still holds would make the count below non-zero, and
        // the base fixture must still be there while it shuts down.
        m_Manager.reset();
        EXPECT_EQ(m_Allocator.GetBlockCount(), 0) << "the manager gives every kit block back";
        SetProcessorCountOverride(0);
        GetGraphicsCaps() = m_SavedCaps;
        GIFilesTest::TearDown();
    }

    // Writes the systems' files and lists them, with 8 x 8 atlases, in the scene mapping.
    void MapSystems(const std::vector<SystemSpec>& systems, int32_t atlasCount, uint32_t flags = 0)
    {
        // An ASSERT in a helper returns from the helper alone; the calling test is marked failed
        // but carries on with its next statement.
        ASSERT_TRUE(MapFacingSystems(m_Settings->m_RealtimeGISceneMapping, m_Folder, systems, atlasCount, 8, flags,
                                     m_Written));
    }
    void RemoveFile(const Hash128& hash, GIDataFileKind kind)
    {
        // std::filesystem::remove returns false when there was no such file, so this also proves
        // that the built name matches a file that was really written.
        ASSERT_TRUE(std::filesystem::remove(
            ResolveGIFilePath(m_Folder, BuildGIFileName(hash, GetGIDataFileExtension(kind)))));
    }
    // One frame with the solver's work finished before and after, so results do not depend on timing.
    void Frame()
    {
        // There is no update manager until the first load, hence the null checks. The first wait
        // lets Update find the kit idle, because a busy kit makes Update send nothing. The last
        // wait finishes the solve, whose output a following Update can then upload.
        if (m_Manager->GetUpdateManager())
            m_Manager->GetUpdateManager()->FlushAndWait();
        m_Manager->Update();
        if (m_Manager->GetUpdateManager())
            m_Manager->GetUpdateManager()->FlushAndWait();
    }
    Texture2D* AtlasTexture(int32_t atlas, int slot)
    {
        // Looks the record up anew on each call, since an atlas can be freed by a frame. A missing
        // atlas gives null, and slot must be 0 to 2.
        GIAtlas* record = m_Manager->FindAtlas(GITestAtlasHash(atlas));
        return record ? PPtr<Texture2D>(record->textures[slot]).Dereference() : nullptr;
    }
    static std::array<uint8_t, 4> Texel(Texture2D& texture, int32_t x, int32_t y)
    {
        ImageReference image;
        EXPECT_TRUE(texture.GetWriteImageReference(image, 0, 0));
        // Steps by rowBytes, not by width times 4, so padded rows are read correctly. Texels are
        // four bytes: (4, 6) is at 6 * rowBytes + 16.
        const uint8_t* texel = image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4;
        return {texel[0], texel[1], texel[2], texel[3]};
    }
    static size_t CountStartingWith(const LogCapture& capture, std::string_view prefix)
    {
        size_t count = 0;
        for (const CapturedLogMessage& message : capture.GetMessages())
            count += message.message.starts_with(prefix) ? 1 : 0;
        return count;
    }

    // Input and radiosity hashes differ in their low words (1 and 101, 2 and 102), so a lookup
    // with the wrong kind of hash cannot hit by chance.
    const Hash128 kInputA = HashOf(1, 1), kRadiosityA = HashOf(101, 1);
    const Hash128 kInputB = HashOf(2, 1), kRadiosityB = HashOf(102, 1);
    GraphicsCaps m_SavedCaps;
    std::string m_Folder;
    // Low words of radiosity hashes whose files are written. It lives as long as the fixture and
    // is passed to each MapFacingSystems call, so several mappings in one test share it.
    std::set<uint64_t> m_Written;
    LightmapSettings* m_Settings = nullptr;
    RenderSettings* m_Render = nullptr;
    std::unique_ptr<GIKitRuntimeManager> m_Manager;
};

TEST(GIFolderTest, ASceneKeepsItsGIDataInAFolderOfItsNameBesideIt)
{
    // The extension is dropped and a GI folder is put between the scene's directory and its name;
    // a scene without a directory gets a relative GI folder.
    EXPECT_EQ(GIFolderOfScenePath("Levels/Main.level"), "Levels/GI/Main");
    EXPECT_EQ(GIFolderOfScenePath("Main.level"), "GI/Main");
}

TEST_F(GIKitRuntimeManagerTest, ASceneWithoutGIDataStartsTheUpdateManagerQuietly)
{
    LogCapture capture;
    // The folder has no system files and the mapping is empty, which is a valid scene: the load
    // must log nothing and still create the update manager.
    m_Manager->LoadGIData(m_Folder);
    EXPECT_TRUE(capture.GetMessages().empty());
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 1) << "4 processors at 25 %";
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    EXPECT_EQ(m_Manager->GetAtlasCount(), 0u);
}

TEST_F(GIKitRuntimeManagerTest, AMissingMaterialFileIsReportedButTheSystemIsStillAdded)
{
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}}, 1);
    // The material file is optional for adding a system: its loss costs one load message, while
    // the core file in the next test is required.
    RemoveFile(kRadiosityA, GIDataFileKind::kMaterialData);
    LogCapture capture;
    m_Manager->LoadGIData(m_Folder);
    EXPECT_EQ(capture.CountMessage("Failed loading GI kit system data for hash: 0x" + Hash128ToString(kRadiosityA)),
              1u);
    EXPECT_EQ(CountStartingWith(capture, "Error adding GI kit system data"), 0u);
    EXPECT_EQ(m_Manager->GetSystemCount(), 1u);
}

TEST_F(GIKitRuntimeManagerTest, AMissingSystemCoreLeavesTheSystemOut)
{
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}}, 1);
    RemoveFile(kRadiosityA, GIDataFileKind::kRadSystemCore);
    LogCapture capture;
    m_Manager->LoadGIData(m_Folder);
    const std::string hex = Hash128ToString(kRadiosityA);
    EXPECT_EQ(capture.CountMessage("Failed loading GI kit system data for hash: 0x" + hex), 1u);
    // At least once, not exactly once: this test leaves open how often the add is reported, while
    // the load failure above must appear a single time.
    EXPECT_GE(capture.CountMessage("Error adding GI kit system data: " + hex + ". RadiosityData is missing."), 1u);
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    // The atlas's first system has no output: black stands in, with one warning per load.
    EXPECT_EQ(capture.CountMessage("GI output for inputsystem: " + Hash128ToString(kInputA) + " (" + hex +
                                   ") is missing."),
              1u);
    // All three slots must hold the built-in black texture, so that shaders sampling this lightmap
    // index get a valid texture with no light in it.
    const LightmapSettings::TextureTriple& triple = m_Settings->GetRealtimeLightmapTextures(0);
    const TextureID black = GetTextureIDOrBlack(nullptr);
    EXPECT_EQ(triple[0], black);
    EXPECT_EQ(triple[1], black);
    EXPECT_EQ(triple[2], black);
}

TEST_F(GIKitRuntimeManagerTest, ReloadingAfterAnUnloadDropsOnlyTheUnloadedSystems)
{
    // Each placement reads input hash, radiosity hash, atlas index, x, y. A sits at (0, 0) and B
    // at (4, 0) of the same atlas, which is why its use count is 2.
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}, {kInputB, kRadiosityB, 0, 4, 0}}, 1);
    m_Manager->LoadGIData(m_Folder);
    ASSERT_EQ(m_Manager->GetSystemCount(), 2u);
    GIAtlas* atlas = m_Manager->FindAtlas(GITestAtlasHash(0));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->useCount.load(), 2);

    // The files are gone: a reload must not read any for a system it holds.
    std::filesystem::remove_all(m_Folder);
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}}, 1);
    LogCapture capture;
    // A is already held under its hash and so needs no file, while B is no longer listed and is
    // dropped. A silent log shows that no read was tried for A.
    m_Manager->LoadGIData("");
    EXPECT_TRUE(capture.GetMessages().empty());
    EXPECT_EQ(m_Manager->GetSystemCount(), 1u);
    EXPECT_EQ(m_Manager->GetDataStore().FindSystemData(kRadiosityB), nullptr) << "its data is unloaded";
    Frame();
    // Compares the pointer from before the reload: the atlas must survive as the same record, not
    // be freed and made again under the same hash.
    ASSERT_EQ(m_Manager->FindAtlas(GITestAtlasHash(0)), atlas) << "one system still writes into it";
    EXPECT_EQ(atlas->useCount.load(), 1);

    // An empty mapping unloads the last system. The atlas record outlives the load and goes in the
    // next Update, so both states are checked.
    m_Settings->m_RealtimeGISceneMapping = RealtimeGISceneMapping();
    m_Manager->LoadGIData("");
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    EXPECT_NE(m_Manager->FindAtlas(GITestAtlasHash(0)), nullptr) << "freed by the next frame";
    Frame();
    EXPECT_EQ(m_Manager->GetAtlasCount(), 0u);
}

TEST_F(GIKitRuntimeManagerTest, DirectionalOutputUsesAllThreeTextures)
{
    // The last argument is the flags word, set to 1 for directional output. The single system then
    // counts as two uses of its atlas, where the reload test sees one use for a system without the
    // flag.
    MapSystems({{kInputA, kRadiosityA, 0, 4, 6}}, 1, 1);
    m_Manager->LoadGIData(m_Folder);
    GIAtlas* atlas = m_Manager->FindAtlas(GITestAtlasHash(0));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->useCount.load(), 2);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_NE(AtlasTexture(0, slot), nullptr) << slot;
    EXPECT_EQ(AtlasTexture(0, 0)->GetName(), std::string("Kolvi GI SystemTex RGBM"));
    EXPECT_EQ(AtlasTexture(0, 2)->GetName(), std::string("Kolvi GI SystemTex Directionality"));
    // The precomputed directionality sits in the system's region.
    EXPECT_EQ(Texel(*AtlasTexture(0, 2), 4, 6), (std::array<uint8_t, 4>{0x99, 0x66, 0x33, 0xFF}));
    // The lightmap settings must expose the very textures the atlas holds, in the same slot order.
    const LightmapSettings::TextureTriple& triple = m_Settings->GetRealtimeLightmapTextures(0);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(triple[size_t(slot)], AtlasTexture(0, slot)->GetTextureID()) << slot;
}

TEST_F(GIKitRuntimeManagerTest, AFlatWhiteSkyLightsTheSystemsAtlasRegion)
{
    MapSystems({{kInputA, kRadiosityA, 0, 2, 4}}, 1);
    m_Manager->LoadGIData(m_Folder);
    // One frame is not enough: the solve ends in the wait that closes a frame, and its output is
    // uploaded by a later Update.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    Texture2D* texture = AtlasTexture(0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_Settings->GetRealtimeLightmapTextures(0)[0], texture->GetTextureID());
    // I = 1 and no albedo yet: RGBM (255, 255, 255, 51) in every texel of the 4 x 2 region only.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // The system is placed at (2, 4) and is 4 x 2 texels, so x runs 2 to 5 and y 4 to 5: 8
            // of the 64 texels are lit. The other 56 are checked too, to catch writes outside the
            // region.
            const bool inside = x >= 2 && x < 6 && y >= 4 && y < 6;
            const std::array<uint8_t, 4> expected =
                inside ? std::array<uint8_t, 4>{255, 255, 255, 51} : std::array<uint8_t, 4>{0, 0, 0, 0};
            EXPECT_EQ(Texel(*texture, x, y), expected) << x << ", " << y;
        }
    EXPECT_GE(m_Manager->GetOutputUploadCount(), 1);
}

TEST_F(GIKitRuntimeManagerTest, ANewCPUUsageRestartsTheKitWithEverythingReAdded)
{
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}, {kInputB, kRadiosityB, 0, 4, 0}}, 1);
    m_Manager->LoadGIData(m_Folder);
    NewLight(kLightPoint);
    Frame();
    EXPECT_EQ(m_Manager->GetLights().GetCount(), 1u);
    // Nothing is called to announce the change; the next Update has to notice that the setting
    // differs from what the kit was started with.
    m_Settings->m_RuntimeCPUUsage = 100;
    LogCapture capture;
    Frame();
    EXPECT_TRUE(capture.GetMessages().empty());
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 4);
    // The set-up line goes to the console but is not among the captured messages, which must stay
    // empty. A count of exactly 1 proves a single restart.
    const auto lines = capture.GetConsoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const CapturedConsoleLine& line) {
                                return line.text == "Setting up 4 worker threads for the GI kit.\n";
                            }),
              1);
    // No load ran since the restart, so both systems must have been added again from data the
    // manager still holds.
    EXPECT_EQ(m_Manager->GetSystemCount(), 2u);
    EXPECT_EQ(m_Manager->GetLights().GetCount(), 1u) << "lights are sent again in the same frame";
    // The restarted kit has to solve again before there is output to upload. The texel checked
    // below, (5, 1), lies in the second system's region, x 4 to 7 and y 0 to 1, so this covers
    // more than the first system.
    for (int frame = 0; frame < 2; ++frame)
        Frame();
    EXPECT_EQ(Texel(*AtlasTexture(0, 0), 5, 1), (std::array<uint8_t, 4>{255, 255, 255, 51}));
}

TEST_F(GIKitRuntimeManagerTest, WhileTheKitsWorkerIsBusyTheFrameSendsNothing)
{
    GatedThreadGroup* group = nullptr;
    // Replaces the fixture's manager with one that gets its threads from this factory. The factory
    // runs when the kit starts, not here, so group stays null until then. The group belongs to the
    // kit, which ends it through Release.
    m_Manager = std::make_unique<GIKitRuntimeManager>(GetProcessorCount(), [&group](int32_t) {
        group = new GatedThreadGroup;
        return group;
    });
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}}, 1);
    m_Manager->LoadGIData(m_Folder);
    // Calls Update directly, since Frame would wait for the solver and never return while the gate
    // is shut.
    m_Manager->Update();
    ASSERT_NE(group, nullptr);
    // Without this wait the worker might not have reached the gate yet, and the IsBusy check would
    // depend on timing.
    group->WaitUntilEntered();
    EXPECT_TRUE(m_Manager->GetUpdateManager()->IsBusy());
    // Baselines taken while the worker is held; the second Update must leave both as they are
    // although a light and the sky colour change.
    const Hash128 signature = m_Manager->GetEnvironmentSignature();
    const int32_t uploads = m_Manager->GetOutputUploadCount();

    NewLight(kLightPoint);
    m_Render->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetLights().GetCount(), 0u) << "no light sent";
    EXPECT_EQ(m_Manager->GetEnvironmentSignature(), signature) << "no environment sent";
    EXPECT_EQ(m_Manager->GetOutputUploadCount(), uploads);

    // The gate must open before the flush below, which otherwise waits for a solve step that
    // cannot run.
    group->Open();
    m_Manager->GetUpdateManager()->FlushAndWait();
    // No change is repeated here. The skipped frame must not have recorded the new light or sky as
    // sent, or this Update would find nothing to do.
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetLights().GetCount(), 1u) << "the next idle frame sends what changed";
    EXPECT_NE(m_Manager->GetEnvironmentSignature(), signature);
}

TEST_F(GIKitRuntimeManagerTest, WithRealtimeGIOffTheFrameDoesNothing)
{
    m_Manager->LoadGIData(m_Folder);
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = false;
    NewLight(kLightPoint);
    // Taken after the load and with GI switched off, so any environment sent by the next frame
    // would show as a different signature.
    const Hash128 signature = m_Manager->GetEnvironmentSignature();
    Frame();
    EXPECT_EQ(m_Manager->GetLights().GetCount(), 0u);
    EXPECT_EQ(m_Manager->GetEnvironmentSignature(), signature);
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = true;
    Frame();
    // The light was created while GI was off; the first enabled frame must still find it.
    EXPECT_EQ(m_Manager->GetLights().GetCount(), 1u);
}

TEST_F(GIKitRuntimeManagerTest, AChangedLightIsReplacedInTheSameFrame)
{
    m_Manager->LoadGIData(m_Folder);
    Light& light = NewLight(kLightSpot);
    Frame();
    ASSERT_EQ(m_Manager->GetLights().GetCount(), 1u);
    // Entries are keyed by the hash of the light's contents and carry the instance ID as payload.
    // A new colour therefore gives a new key for the same light.
    const Hash128 before = m_Manager->GetLights().GetSortedEntries()[0].key;
    EXPECT_EQ(before, ComputeGILightHash(light));
    light.SetColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    Frame();
    // Still one entry: the old key must be removed in the same Update that adds the new one, or
    // the light would count twice in the solve.
    ASSERT_EQ(m_Manager->GetLights().GetCount(), 1u);
    EXPECT_EQ(m_Manager->GetLights().GetSortedEntries()[0].key, ComputeGILightHash(light));
    EXPECT_NE(m_Manager->GetLights().GetSortedEntries()[0].key, before);
    EXPECT_EQ(m_Manager->GetLights().GetSortedEntries()[0].payload, light.GetInstanceID());
}

TEST_F(GIKitRuntimeManagerTest, NoAmbientIntensityRemovesTheEnvironmentOnce)
{
    m_Render->m_AmbientIntensity = 0.0f;
    m_Manager->LoadGIData(m_Folder);
    // The default signature stands for no environment. Loading moves it off that value, so the
    // next frame sees a difference and sends the removal even though there is no ambient light.
    EXPECT_NE(m_Manager->GetEnvironmentSignature(), Hash128{}) << "a load forces a resend";
    Frame();
    EXPECT_EQ(m_Manager->GetEnvironmentSignature(), Hash128{});
    EXPECT_EQ(m_Manager->GetEnvironmentTexels(), nullptr) << "nothing was captured";
    // The signature now matches the scene, so a second frame has nothing to send and still
    // allocates no capture buffer.
    Frame();
    EXPECT_EQ(m_Manager->GetEnvironmentTexels(), nullptr);

    m_Render->m_AmbientIntensity = 1.0f;
    Frame();
    ASSERT_NE(m_Manager->GetEnvironmentTexels(), nullptr);
    EXPECT_EQ(m_Manager->GetEnvironmentSignature(), ComputeGIEnvironmentHash(*m_Render, false));
}

TEST_F(GIKitRuntimeManagerTest, TrilightClampsBeforeLinearisingAndFlatDoesNot)
{
    // Six cube faces of resolution x resolution texels with four floats each, hence 24. The face
    // constant below is the number of floats in one face.
    std::vector<float> texels(size_t(kGIEnvironmentResolution) * kGIEnvironmentResolution * 24);
    const size_t face = size_t(kGIEnvironmentResolution) * kGIEnvironmentResolution * 4;
    m_Render->m_AmbientMode = RenderSettings::kAmbientTrilight;
    m_Render->m_AmbientIntensity = 2.0f;
    m_Render->m_AmbientEquatorColor = ColorRGBAf(0.75f, 0.25f, 0.0f, 1.0f);
    m_Render->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_Render->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.1f, 1.0f);
    ASSERT_TRUE(m_Manager->CaptureEnvironment(kGIEnvironmentResolution, texels.data()));
    EXPECT_EQ(texels[0], 1.0f) << "1.5 is clamped to 1";
    // 0.25 * 2 = 0.5, which becomes 128 in 8 bits before the conversion to linear. The sky gives
    // 0.2 * 2 * 255 = 102 and the ground 0.1 * 2 * 255 = 51.
    EXPECT_FLOAT_EQ(texels[1], GammaToLinearSpace(128.0f / 255.0f));
    EXPECT_FLOAT_EQ(texels[2 * face + 0], GammaToLinearSpace(102.0f / 255.0f)) << "+Y is the sky";
    EXPECT_FLOAT_EQ(texels[3 * face + 2], GammaToLinearSpace(51.0f / 255.0f)) << "-Y is the ground";
    EXPECT_EQ(texels[5 * face + 3], 1.0f);

    m_Render->m_AmbientMode = RenderSettings::kAmbientFlat;
    m_Render->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    ASSERT_TRUE(m_Manager->CaptureEnvironment(kGIEnvironmentResolution, texels.data()));
    // 1.0 * 2 stays 2 and is raised to 2.2, about 4.59, so flat ambient may exceed 1. Green is 0.5
    // * 2 = 1, which the power leaves at 1.
    EXPECT_FLOAT_EQ(texels[4 * face], std::pow(2.0f, 2.2f));
    EXPECT_EQ(texels[4 * face + 1], 1.0f);
    // Alpha is scaled by the intensity but not linearised: 1 * 2 = 2. The trilight case above
    // gives 1.
    EXPECT_EQ(texels[4 * face + 3], 2.0f);
}

TEST_F(GIKitRuntimeManagerTest, ProbeSetsWriteIntoTheLightProbesAndFollowTheirResize)
{
    const Hash128 probeHash = HashOf(300, 3), probeGuid = HashOf(301, 3);
    LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
    probes.m_Data.m_Positions = {Vector3f(0, 1, 0), Vector3f(2, 1, 0)};
    // The set covers 2 probes from index 0. Its hash must agree with the mapping entry and with
    // the name the file is written under, or the load finds no probe set.
    probes.m_Data.m_ProbeSets = {{probeHash, 0, 2}};
    m_Settings->m_LightProbes = PPtr<LightProbes>(&probes);
    m_Settings->m_RealtimeGISceneMapping.m_Probesets = {probeHash};
    GIProbeSetContent content;
    content.guid = probeGuid;
    content.positions = {{0, 1, 0, 0}, {2, 1, 0, 0}};
    ASSERT_TRUE(WriteGIProbeSetFiles(m_Folder, probeHash, content));
    LogCapture capture;
    m_Manager->LoadGIData(m_Folder);
    EXPECT_TRUE(capture.GetMessages().empty());
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    // The output array is sized by the light probes' positions, not by the probe sets, which
    // matters for the third probe below.
    ASSERT_EQ(m_Manager->GetRealtimeProbeCoefficients().size(), 2u);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    const SphericalHarmonicsL2 zero;
    EXPECT_NE(std::memcmp(&m_Manager->GetRealtimeProbeCoefficients()[1], &zero, sizeof zero), 0) << "the sky reached it";
    SphericalHarmonicsL2 read;
    EXPECT_TRUE(probes.GetProbeCoefficients(1, read, 1.0f));
    EXPECT_NE(std::memcmp(&read, &zero, sizeof zero), 0) << "the light probes read the real-time part";

    // A third probe position resizes the output: the probe set is added again into the new array.
    probes.m_Data.m_Positions.push_back(Vector3f(4, 1, 0));
    // Growing the array moves the coefficients, so the probe set must be pointed at the new
    // storage. The test then checks that probe 1 is lit again there.
    m_Manager->LoadGIData(m_Folder);
    ASSERT_EQ(m_Manager->GetRealtimeProbeCoefficients().size(), 3u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_NE(std::memcmp(&m_Manager->GetRealtimeProbeCoefficients()[1], &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&m_Manager->GetRealtimeProbeCoefficients()[2], &zero, sizeof zero), 0) << "in no set";
    EXPECT_TRUE(capture.GetMessages().empty());
}

TEST_F(GIKitRuntimeManagerTest, TheFalloffTableFollowsTheEngineAttenuation)
{
    const gikit::GILightFalloffTable* table = m_Manager->GetLightFalloffTable();
    ASSERT_EQ(m_Manager->GetLightFalloffTable(), table) << "one table for the manager's life";
    EXPECT_EQ(table->words[0], 0);
    EXPECT_EQ(table->words[1], 0);
    // t_2^2 = 0.464...: below the fade, 1 / (1 + 25 x).
    const float x2 = 0.6813851594924927f * 0.6813851594924927f;
    // About 1 / (1 + 25 * 0.4643) = 0.0793. The comparison is exact, so the table must be computed
    // in float with this same formula.
    EXPECT_EQ(table->samples[0], 1.0f / (1.0f + 25.0f * x2));
    // The array begins at sample 2, so index 13 is sample 15.
    EXPECT_EQ(table->samples[13], 1.0f) << "sample 15 keeps the kit's value";
}
} // namespace

namespace
{
TEST(GIKitModuleTest, StartUpRegistersTheManagerAndTheGIHookAndShutdownClearsThem)
{
    // The module registers global state, so the test is meaningful only if nothing has left a
    // manager registered before it.
    ASSERT_FALSE(IsGIKitRuntimeManagerCreated());
    InitializeGIKitModule();
    ASSERT_TRUE(IsGIKitRuntimeManagerCreated());
    EXPECT_EQ(GetIGIKit(), GetGIKitRuntimeManager());
    EXPECT_EQ(GetPlayerLoopHooks().GIUpdate, &UpdateGIKitModule);
    EXPECT_EQ(GetGIKitRuntimeManager()->GetUpdateManager(), nullptr) << "the kit starts with the first load";
    UpdateGIKitModule(); // without lightmap settings: nothing to do
    // Clean-up must undo every registration: the manager, the interface pointer, the player loop
    // hook and the kit's global allocator. A hook left behind would be called without a manager.
    CleanupGIKitModule();
    EXPECT_FALSE(IsGIKitRuntimeManagerCreated());
    EXPECT_EQ(GetIGIKit(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().GIUpdate, nullptr);
    EXPECT_EQ(gikit::GetGlobalAllocator(), nullptr);
}
} // namespace

// The debug view's textures. Systems of width x height output (both points' texels alternate),
// written before the mapping lists them.
class GIDebugTextureTest : public GIKitRuntimeManagerTest
{
protected:
    void WriteSystem(const Hash128& input, const Hash128& radiosity, int32_t width, int32_t height)
    {
        GISystemContent system = FacingSystem(input);
        system.width = width;
        system.height = height;
        const size_t texels = size_t(width) * size_t(height);
        system.texelPoints.resize(texels);
        // Texels take points 0, 1, 0, 1 and so on, so a system of any size is fed by the two
        // points of the facing system.
        for (size_t t = 0; t < texels; ++t)
            system.texelPoints[t] = uint32_t(t % 2);
        system.rgbTexels.assign(texels, 0xFF336699u);
        system.chartIdentifiers.assign(texels, 1);
        ASSERT_TRUE(WriteGISystemFiles(m_Folder, radiosity, system));
        // Reached only if the files were written, because the ASSERT above returns first. Call
        // this before MapFacingSystems, which receives the set.
        m_Written.insert(radiosity.u64[0]);
    }
};

TEST_F(GIDebugTextureTest, AnAlbedoTextureIsNamedByItsKindAndSize)
{
    WriteSystem(kInputA, kRadiosityA, 64, 32);
    ASSERT_TRUE(MapFacingSystems(m_Settings->m_RealtimeGISceneMapping, m_Folder, {{kInputA, kRadiosityA, 0, 0, 0}}, 1,
                                 64, 0, m_Written));
    m_Manager->LoadGIData(m_Folder);
    EXPECT_EQ(m_Manager->CreateDebugTexture(kInputA, kGIDebugAlbedo), nullptr) << "no albedo image before an update";
    Frame();
    // This pointer goes into the data store itself, so the bytes set below are what the debug
    // texture is built from.
    RadiosityData* data = m_Manager->GetDataStore().FindSystemData(kRadiosityA);
    ASSERT_TRUE(data && data->albedoTextureData);
    // The albedo image is the system's texture size (half its output), texel for texel.
    data->albedoTextureData[0] = 200;
    data->albedoTextureData[3] = 255;
    Texture2D* texture = m_Manager->CreateDebugTexture(kInputA, kGIDebugAlbedo);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), std::string("Kolvi GI textype:1 (32x16)"));
    EXPECT_EQ(texture->GetDataWidth(), 32);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(Texel(*texture, 0, 0), (std::array<uint8_t, 4>{200, 0, 0, 255}));
    // The caller owns the texture CreateDebugTexture returns and has to destroy it; each
    // successful call in these tests is paired with a DestroySingle.
    Object::DestroySingle(texture);
    // Kind 3: the output size, from the atlas; unknown kinds and systems give nothing.
    Frame();
    texture = m_Manager->CreateDebugTexture(kInputA, kGIDebugIrradiance);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), std::string("Kolvi GI textype:3 (64x32)"));
    Object::DestroySingle(texture);
    EXPECT_EQ(m_Manager->CreateDebugTexture(kInputA, 5), nullptr);
    EXPECT_EQ(m_Manager->CreateDebugTexture(kInputB, kGIDebugAlbedo), nullptr);
}

// Kind 7: one texel per input point, in point order, coloured with the light the solver
// received there (here the flat sky of linear (1, 0.214, 0) from above), on rows of
// trunc(sqrt(n)) texels with a row to spare.
TEST_F(GIDebugTextureTest, TheInputLightingShowsWhatEachPointReceived)
{
    m_Render->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}}, 1);
    m_Manager->LoadGIData(m_Folder);
    // An unknown system gives -1, which keeps it apart from a known system with no points.
    EXPECT_EQ(m_Manager->GetInputLightingPointCount(kInputB), -1);
    std::vector<GIInputLightingPoint> points;
    EXPECT_FALSE(m_Manager->CopyInputLightingPoints(kInputB, points));
    EXPECT_EQ(m_Manager->CreateDebugTexture(kInputB, kGIDebugInputLighting), nullptr);
    Frame();
    Frame();

    ASSERT_EQ(m_Manager->GetInputLightingPointCount(kInputA), 2);
    ASSERT_TRUE(m_Manager->CopyInputLightingPoints(kInputA, points));
    ASSERT_EQ(points.size(), 2u);
    for (uint32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        // The point index is in the low bits, so the two words are 0x01000000 and 0x01000001; this
        // also pins the order of the points.
        EXPECT_EQ(points[k].word, (1u << 24) | k);
        EXPECT_NEAR(points[k].color[0], 1.0f, 1e-4f);
        EXPECT_NEAR(points[k].color[1], GammaToLinearSpace(0.5f), 1e-4f);
        EXPECT_EQ(points[k].color[2], 0.0f);
        EXPECT_EQ(points[k].color[3], 1.0f);
        EXPECT_EQ(points[k].position[0], float(k));
        EXPECT_EQ(points[k].position[3], 1.0f);
    }
    int32_t width = 0, height = 0;
    ASSERT_TRUE(m_Manager->GetDebugTextureSize(kInputA, kGIDebugInputLighting, width, height));
    // For n = 2 the width is trunc(sqrt(2)) = 1. Two rows hold the points and one is spare, which
    // makes the height 3.
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 3);
    Texture2D* texture = m_Manager->CreateDebugTexture(kInputA, kGIDebugInputLighting);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), std::string("Kolvi GI textype:7 (1x3)"));
    EXPECT_EQ(texture->GetFilterMode(), 0) << "point-filtered";
    // Linear green is about 0.214, and 0.214 * 255 rounds to 55. The spare row at y = 2 stays
    // fully zero, alpha included.
    EXPECT_EQ(Texel(*texture, 0, 0), (std::array<uint8_t, 4>{255, 55, 0, 255}));
    EXPECT_EQ(Texel(*texture, 0, 1), (std::array<uint8_t, 4>{255, 55, 0, 255}));
    EXPECT_EQ(Texel(*texture, 0, 2), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    Object::DestroySingle(texture);
}

// Neighbouring chunks of a terrain grid share their border texels in the atlas.
TEST_F(GIDebugTextureTest, TheIrradianceOfATerrainGridIsOnePicture)
{
    std::vector<GISystemPlacement> chunks;
    for (int32_t k = 0; k < 4; ++k)
    {
        // Chunks are 8 texels wide but placed 7 apart, at (0, 0), (7, 0), (0, 7) and (7, 7), so
        // neighbours overlap by one texel and the grid spans 7 + 8 = 15 texels.
        const GISystemPlacement chunk{HashOf(10 + uint64_t(k), 1), HashOf(110 + uint64_t(k), 1), 0, (k % 2) * 7,
                                      (k / 2) * 7};
        WriteSystem(chunk.input, chunk.radiosity, 8, 8);
        chunks.push_back(chunk);
    }
    RealtimeGISceneMapping& mapping = m_Settings->m_RealtimeGISceneMapping;
    ASSERT_TRUE(MapFacingSystems(mapping, m_Folder, chunks, 1, 16, 0, m_Written));
    mapping.m_Renderers = {{5000, {1.0f, 1.0f, 0.0f, 0.0f}, 0, HashOf(70, 1)}};
    mapping.m_Systems[0].rendererSize = 1;
    // First system 0, then 2 x 2 chunks: the mapping's four systems in the order they were added,
    // row by row.
    mapping.m_TerrainChunks = {{0, 2, 2}};
    // Needed after m_Renderers is assigned directly, so that the lookup map agrees with the list
    // before the load.
    mapping.RebuildRendererMap();
    m_Manager->LoadGIData(m_Folder);
    Frame();
    Frame();
    // Asking for one chunk gives the picture of its whole grid.
    Texture2D* texture = m_Manager->CreateDebugTexture(chunks[0].input, kGIDebugIrradiance);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 15);
    EXPECT_EQ(texture->GetDataHeight(), 15);
    EXPECT_EQ(texture->GetName(), std::string("Kolvi GI textype:3 (15x15)"));
    Object::DestroySingle(texture);

    // The albedo images side by side, each chunk placed by its scale-offset: (2 x 4) by (2 x 4).
    for (int32_t k = 0; k < 4; ++k)
    {
        RadiosityData* data = m_Manager->GetDataStore().FindSystemData(chunks[size_t(k)].radiosity);
        ASSERT_TRUE(data && data->albedoTextureData);
        // Marks each chunk's first texel with 10, 20, 30 or 40, so a chunk put in the wrong place
        // shows up.
        data->albedoTextureData[0] = uint8_t(10 * (k + 1));
    }
    texture = m_Manager->CreateDebugTexture(chunks[0].input, kGIDebugAlbedo);
    ASSERT_NE(texture, nullptr);
    // Albedo is half the output size, 4 x 4 per chunk, and shares no border: 2 * 4 = 8, not 15.
    // Chunk 3 is then found at (4, 4) with value 40.
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 8);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Texel(*texture, (k % 2) * 4, (k / 2) * 4)[0], 10 * (k + 1)) << "chunk " << k;
    Object::DestroySingle(texture);
}

// Kinds 1 and 2 follow the material updates, 3, 4 and 7 the uploads of the output.
TEST_F(GIDebugTextureTest, TheVersionMovesWithWhatTheKindShows)
{
    MapSystems({{kInputA, kRadiosityA, 0, 0, 0}}, 1);
    m_Settings->m_RealtimeGISceneMapping.m_Renderers = {{5000, {1.0f, 1.0f, 0.0f, 0.0f}, 0, HashOf(70, 1)}};
    m_Settings->m_RealtimeGISceneMapping.m_Systems[0].rendererSize = 1;
    m_Settings->m_RealtimeGISceneMapping.RebuildRendererMap();
    m_Manager->LoadGIData(m_Folder);
    const auto versions = [&] {
        std::vector<Hash128> all;
        // The order matters to the check below: indices 0 and 1 are the material kinds, 2 to 4 the
        // upload kinds.
        for (const int32_t kind : {1, 2, 3, 4, 7})
            all.push_back(m_Manager->GetDebugTextureVersion(kInputA, kind));
        return all;
    };
    // Each kind's version moves exactly when its counter does.
    const auto expectVersionsFollowCounters = [&](const std::vector<Hash128>& previous, int32_t materialUpdates,
                                                  int32_t uploads) {
        const std::vector<Hash128> now = versions();
        // Compares with the counters the caller saved and does not assume which of them moved, so
        // an extra upload in a frame does not break the test. The returned snapshot is the base
        // for the next step.
        const bool materialsMoved = m_Manager->GetMaterialUpdateCount() != materialUpdates;
        const bool uploadsMoved = m_Manager->GetOutputUploadCount() != uploads;
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(now[k] != previous[k], k < 2 ? materialsMoved : uploadsMoved) << "kind index " << k;
        return now;
    };
    const std::vector<Hash128> loaded = versions();
    EXPECT_NE(loaded[0], loaded[1]) << "the kind is part of the version";
    EXPECT_NE(m_Manager->GetDebugTextureVersion(kInputB, 1), loaded[0]) << "and so is the system";
    // Counters and versions must be read with no frame in between, or a version could move without
    // its counter appearing to.
    int32_t materialUpdates = m_Manager->GetMaterialUpdateCount(), uploads = m_Manager->GetOutputUploadCount();
    // The first solve's output is uploaded.
    Frame();
    Frame();
    EXPECT_GT(m_Manager->GetOutputUploadCount(), uploads);
    const std::vector<Hash128> before = expectVersionsFollowCounters(loaded, materialUpdates, uploads);

    // An emissive colour is a material update.
    ASSERT_TRUE(m_Manager->UpdateRendererEmissiveColor(5000, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    // Read after the colour is set but before the frame: the count rises by one in the update, not
    // in the call that sets the colour.
    materialUpdates = m_Manager->GetMaterialUpdateCount();
    uploads = m_Manager->GetOutputUploadCount();
    Frame();
    EXPECT_EQ(m_Manager->GetMaterialUpdateCount(), materialUpdates + 1);
    const std::vector<Hash128> afterMaterials = expectVersionsFollowCounters(before, materialUpdates, uploads);
    materialUpdates = m_Manager->GetMaterialUpdateCount();
    uploads = m_Manager->GetOutputUploadCount();
    // No material changes in the next frame.
    Frame();
    EXPECT_EQ(m_Manager->GetMaterialUpdateCount(), materialUpdates);
    expectVersionsFollowCounters(afterMaterials, materialUpdates, uploads);
}
