// Procedural material generation: input values as the main thread sets them, the animated
// "$time" input, the refusal of baked materials and the cached second run.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Files/Downloads/DownloadCacheTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
namespace kit = ProceduralMaterialKit;
using namespace proceduraltest;

// SetUp hands this function to the object model environment, so the texture and procedural classes
// are registered before any test creates an object.
void RegisterGenerationTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterProceduralTestClasses(registry);
}

// The fixture replaces process-wide state, namely the graphics device and its capabilities, and
// TearDown undoes the steps of SetUp in reverse order. A new step in SetUp needs its counterpart
// at the mirrored place in TearDown.
class ProceduralMaterialGenerationTest : public DownloadCacheTest
{
protected:
    void SetUp() override
    {
        DownloadCacheTest::SetUp();
        // The capabilities are copied before the recording device is installed and written back
        // after it is destroyed, so the texture size limit set below does not leak into other
        // tests.
        m_SavedCaps = GetGraphicsCaps();
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
        m_Environment.emplace(&RegisterGenerationTestClasses);
    }
    void TearDown() override
    {
        // Work still running may refer to materials and textures, so it has to finish before the
        // objects are destroyed. The system is looked up by pointer because it may be absent.
        if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
            system->WaitForAll();
        DestroyAllLiveObjects();
        m_Environment.reset();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
        DownloadCacheTest::TearDown();
    }
    // Looks the system up on each call. The caching test replaces the system halfway, so a
    // reference kept across that point would dangle.
    ProceduralMaterialSystem& System() { return *GetProceduralMaterialSystemPtr(); }
    // A material of its own inputs, neither linked nor queued.
    ProceduralMaterial* MakeInputs(std::vector<ProceduralMaterialInput> inputs, int32_t loadingMode = kProceduralLoadNothing)
    {
        // The test does not delete the material; DestroyAllLiveObjects in TearDown takes it.
        auto* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
        material->SetName("slate");
        material->m_Data.m_LoadingBehavior = loadingMode;
        material->m_Data.m_Inputs = std::move(inputs);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Awakening may mark inputs for the next run. The marks are cleared so that a test sees
        // only those left by its own calls, while other flags such as kProceduralInputClamp stay.
        for (ProceduralMaterialInput& input : material->m_Data.m_Inputs)
            input.flags &= ~uint32_t(kProceduralInputApplyNext | kProceduralInputChanged);
        material->m_Data.m_Flags &= ~uint32_t(kProceduralRegenerateAll);
        return material;
    }
    static ProceduralMaterialInput Numeric(const char* name, int32_t internalType, float minimum, float maximum,
                                           uint32_t flags = 0)
    {
        ProceduralMaterialInput input;
        input.name = name;
        input.internalType = internalType;
        input.minimum = minimum;
        input.maximum = maximum;
        input.flags = flags;
        return input;
    }
    // Components left out are passed as 0, so the material always receives four floats whatever
    // the input's kind.
    static void Set(ProceduralMaterial& material, const char* name, float x, float y = 0.0f, float z = 0.0f,
                    float w = 0.0f)
    {
        const float value[4] = {x, y, z, w};
        material.SetInputValue(name, value);
    }

    // Optional, so that it can be built in SetUp after the device exists and be destroyed in
    // TearDown before the device goes.
    std::optional<ObjectModelEnvironment> m_Environment;
    GraphicsCaps m_SavedCaps;
    LogCapture m_Log;
};

// The range 0 to 10 applies only with the clamp flag: 12.7 becomes 10 for a clamped integer but
// stays 12.7 for the free float. The integer results agree with adding 0.5 and truncating toward
// zero: 2.5 gives 3, and -1.3 gives -0.8 and then 0.
TEST_F(ProceduralMaterialGenerationTest, ValuesAreRoundedAndClampedByTheirKind)
{
    const struct
    {
        const char* name;
        int32_t internalType;
        uint32_t flags;
        float set[4];
        // Trailing components not listed are 0, so each case also checks that the unused ones
        // remain 0.
        float stored[4];
    } cases[] = {
        {"integer clamped", 4, kProceduralInputClamp, {12.7f}, {10.0f}},
        {"integer rounded", 4, 0, {-1.3f}, {0.0f}},
        {"integer rounded up", 4, 0, {2.5f}, {3.0f}},
        {"integer pair clamped", 8, kProceduralInputClamp, {-4.0f, 7.4f}, {0.0f, 7.0f}},
        {"float clamped", 3, kProceduralInputClamp, {-0.5f, 0.25f, 11.0f, 3.0f}, {0.0f, 0.25f, 10.0f, 3.0f}},
        {"float free", 0, 0, {12.7f}, {12.7f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProceduralMaterial* material = MakeInputs({Numeric("value", c.internalType, 0.0f, 10.0f, c.flags)});
        Set(*material, "value", c.set[0], c.set[1], c.set[2], c.set[3]);
        const ProceduralMaterialInput& input = material->m_Data.m_Inputs[0];
        // Becomes true when any expected component differs from the initial 0. The case that sets
        // -1.3 stores 0, so it must not mark the input: the comparison has to use the rounded
        // value, not the one passed in.
        bool differs = false;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(input.value.scalar[i], c.stored[i]) << i;
            differs = differs || c.stored[i] != 0.0f;
        }
        EXPECT_EQ((input.flags & kProceduralInputChanged) != 0, differs) << "a value equal to the stored 0 marks nothing";
    }
}

// The value 5 is in the list and is kept. The value 4 lies within 0 to 10 but is not listed, so
// the first entry, 3, is stored rather than the earlier 5.
TEST_F(ProceduralMaterialGenerationTest, AnEnumerationOutsideItsValuesTakesTheFirst)
{
    ProceduralMaterialInput choice = Numeric("choice", 4, 0.0f, 10.0f);
    choice.type = 7;
    choice.enumValues = {{3, "three"}, {5, "five"}};
    ProceduralMaterial* material = MakeInputs({choice});
    Set(*material, "choice", 5.0f);
    EXPECT_EQ(material->m_Data.m_Inputs[0].value.scalar[0], 5.0f);
    Set(*material, "choice", 4.0f);
    EXPECT_EQ(material->m_Data.m_Inputs[0].value.scalar[0], 3.0f);
}

TEST_F(ProceduralMaterialGenerationTest, OnlyAChangedValueMarksButATextureAlwaysDoesAndASpecialInputRelinks)
{
    Texture2D* picture = CreateObject<Texture2D>(kMemBaseObject);
    ProceduralMaterialInput image = MakeStonePictureInput(picture->GetInstanceID());
    ProceduralMaterial* material =
        MakeInputs({Numeric("value", 0, 0.0f, 1.0f), image, Numeric("$outputsize", 8, 0.0f, 12.0f)});
    Set(*material, "value", 0.0f);
    EXPECT_EQ(material->m_Data.m_Inputs[0].flags, 0u) << "the stored value";
    // The call needs a scalar array even for a texture input. The ID is the one the input was made
    // with, and the input must still be marked.
    const float same[4] = {};
    material->SetInputValue("picture", same, picture->GetInstanceID());
    EXPECT_NE(material->m_Data.m_Inputs[1].flags & kProceduralInputChanged, 0u);

    // The flag is set by hand to imitate a material linked with constant size and seed. The linker
    // turns those inputs into constants, so setting one has to clear the flag and ask for a new
    // link, even when the value equals the stored 0 and the input itself is not marked.
    material->m_Data.m_Flags |= kProceduralFixedSizeAndSeed;
    // Only the difference is checked, so commands already in the list do not matter.
    const size_t linksBefore = System().CountMainListCommands(kProceduralCommandQueueForLink);
    Set(*material, "$outputsize", 0.0f);
    EXPECT_EQ(material->m_Data.m_Inputs[2].flags & kProceduralInputChanged, 0u);
    EXPECT_EQ(material->m_Data.m_Flags & kProceduralFixedSizeAndSeed, 0u);
    EXPECT_NE(material->m_Data.m_Flags & kProceduralRegenerateAll, 0u) << "the linked data was given up";
    EXPECT_EQ(System().CountMainListCommands(kProceduralCommandQueueForLink), linksBefore) << "mode 0 links later";
}

// Only input a is set. In the two caching modes input b must be marked for the next run as well,
// since the whole material is regenerated; in plain generate mode b stays untouched.
TEST_F(ProceduralMaterialGenerationTest, AChangeInTheCachingModesGivesUpTheCache)
{
    for (const int32_t mode : {kProceduralLoadGenerate, kProceduralLoadGenerateAndCache, kProceduralLoadNothingAndCache})
    {
        SCOPED_TRACE(mode);
        ProceduralMaterial* material = MakeInputs({Numeric("a", 0, 0.0f, 1.0f), Numeric("b", 0, 0.0f, 1.0f)}, mode);
        Set(*material, "a", 0.5f);
        const bool caching = mode != kProceduralLoadGenerate;
        // Both flags are compared at once, so a material with just one of them set fails in either
        // kind of mode.
        EXPECT_EQ(material->m_Data.m_Flags & (kProceduralChangedWhileCaching | kProceduralRegenerateAll),
                  caching ? uint32_t(kProceduralChangedWhileCaching | kProceduralRegenerateAll) : 0u);
        EXPECT_EQ(material->m_Data.m_Inputs[1].flags, caching ? uint32_t(kProceduralInputApplyNext) : 0u);
    }
}

TEST_F(ProceduralMaterialGenerationTest, TimeGoingBackAlwaysUpdatesAndForwardOnlyAfterTheRate)
{
    ProceduralMaterial* material = MakeInputs({Numeric("$time", 0, -1e9f, 1e9f)});
    material->m_AnimationUpdateRate = 100;
    const struct
    {
        float time;
        bool updates;
    } steps[] = {{0.05f, false}, {0.2f, true}, {0.25f, false}, {0.1f, true}, {0.21f, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.time);
        // Read again before each step, because a step that is held back must leave exactly this
        // value.
        const float before = material->m_Data.m_Inputs[0].value.scalar[0];
        material->UpdateAnimatedTime(step.time);
        EXPECT_FLOAT_EQ(material->m_Data.m_Inputs[0].value.scalar[0], step.updates ? step.time : before);
    }
    // A rate of 0 stops the animation: even a jump to 50 leaves the last accepted value, 0.21.
    material->m_AnimationUpdateRate = 0;
    material->UpdateAnimatedTime(50.0f);
    EXPECT_FLOAT_EQ(material->m_Data.m_Inputs[0].value.scalar[0], 0.21f);
}

TEST_F(ProceduralMaterialGenerationTest, ABakedMaterialRefusesInputs)
{
    ProceduralMaterial* material = MakeInputs({Numeric("a", 0, 0.0f, 1.0f)}, kProceduralLoadBakeAndDiscard);
    Set(*material, "a", 0.5f);
    EXPECT_EQ(material->m_Data.m_Inputs[0].value.scalar[0], 0.0f);
    EXPECT_EQ(m_Log.CountMessage("ProceduralMaterial slate is in 'BakeAndDiscard' mode and its inputs cannot be set."),
              1u);
    // The request must be dropped as well, leaving no pending work on the material.
    material->RequestRegeneration();
    EXPECT_EQ(material->m_PendingCount, 0);
}

TEST_F(ProceduralMaterialGenerationTest, TheSecondRunInTheCachingModeComesFromTheCache)
{
    // Both runs use this same hash, so the second material has the identity under which the first
    // one was cached.
    Hash128 hash;
    hash.u64[0] = 0x1122334455667788ull;
    hash.u64[1] = 0x99AABBCCDDEEFF00ull;
    auto makeCached = [&hash] {
        return MakeStoneMaterial(MakeStoneArchive(), {{kColorOutput, 1}, {kSecondColorOutput, 1}},
                                 {MakeStoneColorInput()}, kProceduralLoadGenerateAndCache, kProceduralReadable, hash);
    };
    ProceduralMaterial* first = makeCached();
    System().WaitForAll();
    // Shows that the first run really computed outputs; without it the count of 0 in the second
    // run would prove little.
    EXPECT_GT(kit::ContextGetCounters(System().GetEngineContext()).outputs, 0u);
    EXPECT_NE(first->m_Data.m_Flags & kProceduralCacheWritten, 0u);
    EXPECT_EQ(OutputTexture(*first, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);

    // The next run: a new system and new objects of the same material.
    DestroyAllLiveObjects();
    // The objects are already gone when the system is replaced. The new system has its own engine
    // context, so the counters read below cover the second run only.
    DestroyProceduralMaterialSystem();
    CreateProceduralMaterialSystem();
    ProceduralMaterial* second = makeCached();
    System().WaitForAll();
    const kit::Counters& counters = kit::ContextGetCounters(System().GetEngineContext());
    EXPECT_EQ(counters.outputs, 0u) << "nothing computed";
    for (size_t i = 0; i < 2; ++i)
    {
        const ProceduralTexture* texture = OutputTexture(*second, i);
        EXPECT_EQ(texture->GetOutputInfo().contentState, kProceduralContentGenerated);
        // The comparison below reads four bytes from the start, so a shorter result has to end the
        // test here.
        ASSERT_GE(texture->GetBakedData().size(), 4u);
        EXPECT_EQ(std::vector<uint8_t>(texture->GetBakedData().begin(), texture->GetBakedData().begin() + 4),
                  (std::vector<uint8_t>{51, 102, 153, 255}));
    }
}
} // namespace
